// The cost of the hops every asynchronous flow makes: a post to the main queue, and a coroutine
// step that awaits background work and comes back.
#include <benchmark/benchmark.h>

#include "platform/runtime/runtime.hpp"

using namespace brindlery::platform::runtime;

static void MainQueuePostAndRun(benchmark::State& state) {
    Runtime rt(RuntimeOptions::manualMode());
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) rt.post([&n] { ++n; });
        rt.runUntilIdle();
    }
    benchmark::DoNotOptimize(n);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(MainQueuePostAndRun);

static Task<int> step(Runtime& rt, int x) {
    co_return co_await rt.background(Priority::userInitiated, [x] { return x + 1; });
}

static void CoroutineBackgroundRoundTripManual(benchmark::State& state) {
    Runtime rt(RuntimeOptions::manualMode());
    for (auto _ : state) {
        auto t = step(rt, 1);
        rt.runUntilIdle();
        benchmark::DoNotOptimize(t.result());
    }
}
BENCHMARK(CoroutineBackgroundRoundTripManual);

static void CoroutineBackgroundRoundTripThreads(benchmark::State& state) {
    Runtime rt(RuntimeOptions::realMode(2));
    for (auto _ : state) {
        auto t = step(rt, 1);
        rt.runUntil([&] { return t.done(); }, std::chrono::seconds(5));
        benchmark::DoNotOptimize(t.result());
    }
}
BENCHMARK(CoroutineBackgroundRoundTripThreads);
