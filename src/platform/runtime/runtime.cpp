/*
 * Assembles the main queue, clock, pool and day signal, in a real or a manual variant chosen once
 * at construction. In manual mode the caller's thread drives everything: runUntilIdle() empties
 * the main queue before each single timer or background job, and advance() adds the passing of
 * time. Sleeping joins a task state to both a clock timer and its own cancellation, and after()
 * builds on it.
 */
#include "platform/runtime/runtime.hpp"

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace brindlery::platform::runtime {

namespace {

std::size_t defaultThreads() {
    auto n = std::thread::hardware_concurrency();
    // The processor count may be reported as 0, which gives 2 threads; 4 gives 4 and 32 gives 8.
    return std::clamp<std::size_t>(n, 2, 8);
}

// 2025-01-06 08:00 UTC: a Monday morning, far from any daylight saving change.
constexpr std::chrono::seconds defaultWallStart{1736150400};

}  // namespace

Runtime::Runtime(RuntimeOptions options) : manual_(options.manual) {
    if (manual_) {
        clock_ = std::make_unique<VirtualClock>(options.wallStart.value_or(WallTime(defaultWallStart)));
        pool_ = std::make_unique<ManualPool>();
    } else {
        clock_ = std::make_unique<RealClock>(main_);
        pool_ = std::make_unique<ThreadPool>(options.threads ? options.threads : defaultThreads());
    }
    dayChange_ = std::make_unique<DayChange>(main_, std::move(options.nextMidnight), !manual_);
}

Runtime::~Runtime() {
    // Let running jobs end first, then drop what waits everywhere. Dropping ends tasks with
    // `Cancelled`, whose continuations may queue more, hence the loop.
    if (auto threads = dynamic_cast<ThreadPool*>(pool_.get())) threads->shutdown();
    for (;;) {
        auto dropped = pool_->dropPending() + clock_->dropPending() + main_.dropPending();
        if (dropped == 0) break;
    }
    // Its descriptor belongs to the context inside `main_`, so it has to go while that still
    // exists.
    dayChange_.reset();
}

Task<void> Runtime::sleep(Duration d) {
    auto state = detail::makeState<void>(true);
    // The callback is stored in the cancel core that the state itself owns; a strong pointer here
    // would form a cycle and keep the state alive.
    std::weak_ptr<detail::State<void>> weak = state;
    state->keep(state->cancel.token().onCancel([weak] {
        if (auto s = weak.lock()) s->fail(std::make_exception_ptr(Cancelled()));
    }));
    // onCancel() runs its callback at once if cancellation was already requested, in which case
    // the state has ended and needs no timer.
    if (!state->finished()) {
        auto completer = std::make_shared<detail::Completer<void>>(state);
        clock_->schedule(clock_->now() + std::max(d, Duration::zero()), [completer] { completer->succeed({}); });
    }
    return Task<void>(state);
}

namespace {
Task<void> runAfter(Runtime& rt, Duration d, std::function<void()> fn) {
    // A cancelled sleep throws `Cancelled` here, so `fn` is not reached.
    co_await rt.sleep(d);
    fn();
}
}  // namespace

Task<void> Runtime::after(Duration d, std::function<void()> fn) { return runAfter(*this, d, std::move(fn)); }

std::size_t Runtime::runUntilIdle() {
    std::size_t steps = 0;
    auto* manualClock = dynamic_cast<VirtualClock*>(clock_.get());
    auto* manualPool = dynamic_cast<ManualPool*>(pool_.get());
    for (;;) {
        steps += main_.runUntilIdle();
        // With the present time as limit, only timers already due can fire, and the clock does not
        // move.
        if (manualClock && manualClock->fireNext(manualClock->now())) {
            ++steps;
            continue;
        }
        if (manualPool && manualPool->runOne()) {
            ++steps;
            continue;
        }
        return steps;
    }
}

void Runtime::advance(Duration d) {
    auto& clock = virtualClock();
    // Fixed before any job runs. With timers at +1 s and +3 s, advancing by 2 s fires the first at
    // +1 s, then moves to +2 s; a timer that the first one sets for 0.5 s later also fires, at
    // +1.5 s.
    auto target = clock.now() + std::max(d, Duration::zero());
    runUntilIdle();
    while (clock.fireNext(target)) runUntilIdle();
    clock.moveTo(target);
    runUntilIdle();
}

VirtualClock& Runtime::virtualClock() {
    auto* c = dynamic_cast<VirtualClock*>(clock_.get());
    if (!c) throw std::logic_error("L’horloge virtuelle n’existe qu’en mode manuel.");
    return *c;
}

ManualPool& Runtime::manualPool() {
    auto* p = dynamic_cast<ManualPool*>(pool_.get());
    if (!p) throw std::logic_error("Le réservoir manuel n’existe qu’en mode manuel.");
    return *p;
}

}  // namespace brindlery::platform::runtime
