/*
 * Follows coroutines through the runtime: they start at once on the main thread, suspend on
 * background work or sleeps, and resume from the main queue with a value or an exception. Small
 * flows defined between the tests write to a log or set a flag at each step, so a test can see
 * exactly how far they got. The rest covers cancellation, which reaches a sleep and child
 * coroutines but lets background work finish, and what shutdown does to tasks still waiting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/error.hpp"
#include "platform/runtime/runtime.hpp"

namespace brindlery::platform::runtime {
namespace {

using namespace std::chrono_literals;

enum class Accroc { dechire };
std::string message(Accroc) { return "La pièce est déchirée."; }

Task<int> doubled(Runtime& rt, int x) {
    int v = co_await rt.background(Priority::userInitiated, [x] { return x * 2; });
    co_return v;
}

// Passes through a nested coroutine, a sleep and a failing background job, with a log entry after
// each one. The tests stop between those entries to check where it is suspended.
Task<std::string> flow(Runtime& rt, std::vector<std::string>& log) {
    log.push_back("start");
    int a = co_await doubled(rt, 10);
    log.push_back("doubled " + std::to_string(a));
    co_await rt.sleep(2s);
    log.push_back("slept");
    try {
        // The int return type is spelled out because a lambda that only throws would be deduced as
        // void. The exception crosses from the job to this co_await and is caught there like a
        // local one.
        co_await rt.background(Priority::utility, []() -> int { throw Error<Accroc>(Accroc::dechire); });
    } catch (const Error<Accroc>& e) {
        log.push_back(e.what());
    }
    co_return "fini";
}

TEST(Coroutine, AwaitsValuesAndExceptionsStepByStepOnTheMainThread) {
    Runtime rt(RuntimeOptions::manualMode());
    std::vector<std::string> log;
    auto task = flow(rt, log);
    EXPECT_EQ(log, std::vector<std::string>{"start"});  // starts at once, up to its first wait
    // Runs the background job and the resumption, but leaves the two-second sleep pending because
    // idle running does not move the clock.
    rt.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "doubled 20"}));
    EXPECT_FALSE(task.done());
    rt.advance(2s);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "doubled 20", "slept", "La pièce est déchirée."}));
    ASSERT_TRUE(task.done());
    EXPECT_EQ(task.result(), "fini");
}

Task<void> failing(Runtime& rt) {
    co_await rt.sleep(1s);
    throw Error<Accroc>(Accroc::dechire);
}

Task<std::unique_ptr<int>> boxed(Runtime& rt) {
    co_return co_await rt.background(Priority::utility, [] { return std::make_unique<int>(5); });
}

Task<int> unbox(Runtime& rt) {
    auto p = co_await boxed(rt);  // a temporary task: its value is moved out
    co_return *p;
}

TEST(Coroutine, FailureReachesTheAwaiterAndMoveOnlyValuesAreMoved) {
    Runtime rt(RuntimeOptions::manualMode());
    auto f = failing(rt);
    auto u = unbox(rt);
    // One advance serves both flows: it ends the one-second sleep and also runs the queued
    // background job that unbox waits for.
    rt.advance(1s);
    ASSERT_TRUE(f.done());
    EXPECT_THROW(f.result(), Error<Accroc>);
    EXPECT_EQ(u.result(), 5);
}

Task<void> sleeper(Runtime& rt, std::vector<std::string>& log, bool& reached) {
    log.push_back("avant");
    try {
        co_await rt.sleep(3s);
    } catch (const Cancelled&) {
        log.push_back("annulé");
        // Without the rethrow the coroutine would carry on and set reached, and its task would end
        // normally instead of with Cancelled.
        throw;
    }
    reached = true;
}

TEST(Coroutine, CancellingWakesItsSleepAtOnceWithCancelled) {
    Runtime rt(RuntimeOptions::manualMode());
    std::vector<std::string> log;
    bool reached = false;
    auto task = sleeper(rt, log, reached);
    rt.runUntilIdle();
    task.cancel();
    rt.runUntilIdle();  // no clock advance needed
    EXPECT_EQ(log, (std::vector<std::string>{"avant", "annulé"}));
    EXPECT_FALSE(reached);
    EXPECT_THROW(task.result(), Cancelled);
    // Moves past the original three-second deadline to show that the abandoned timer does not
    // resume the flow.
    rt.advance(5s);
    EXPECT_FALSE(reached);
}

Task<int> inner(Runtime& rt) {
    co_await rt.sleep(1s);
    co_return 1;
}

Task<int> outer(Runtime& rt, bool& engineRan) {
    // The detached engine call finishes even though the flow was cancelled meanwhile.
    int v = co_await rt.background(Priority::userInitiated, [&engineRan] {
        engineRan = true;
        return 41;
    });
    // A flow cancelled during the engine call must go no further than this, so that inner never
    // starts a new sleep.
    checkCancellation();
    co_return v + co_await inner(rt);
}

TEST(Coroutine, CancellationReachesChildrenButNotDetachedWork) {
    Runtime rt(RuntimeOptions::manualMode());
    bool engineRan = false;
    auto task = outer(rt, engineRan);
    task.cancel();
    rt.runUntilIdle();
    EXPECT_TRUE(engineRan);
    EXPECT_THROW(task.result(), Cancelled);

    // A child coroutine started by a flow is cancelled with it.
    bool again = false;
    auto second = outer(rt, again);
    rt.runUntilIdle();  // now waiting in inner's sleep
    EXPECT_FALSE(second.done());
    second.cancel();
    // The clock has not moved, so inner's one-second sleep can only have ended because the
    // cancellation was passed down to it.
    rt.runUntilIdle();
    EXPECT_THROW(second.result(), Cancelled);
}

Task<void> doNothing() { co_return; }

TEST(Coroutine, StartingOneOffTheMainThreadIsRefused) {
    Runtime rt(RuntimeOptions::manualMode());
    bool refused = false;
    std::thread other([&] {
        // The refusal is caught inside the thread, since an exception leaving a thread function
        // terminates the process. The join below makes the flag readable here.
        try {
            (void)doNothing();
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    other.join();
    EXPECT_TRUE(refused);
}

TEST(Coroutine, RealModeFlowWithRealThreadsAndTimers) {
    Runtime rt(RuntimeOptions::realMode(2));
    std::vector<std::string> log;
    auto task = flow(rt, log);  // its two-second sleep is real: cancel the last leg instead
    ASSERT_TRUE(rt.runUntil([&] { return log.size() == 2; }, 5s));
    auto mainThread = std::this_thread::get_id();
    // Takes its inputs as parameters, not captures: a coroutine's parameters are kept in its
    // frame, while captures stay in the lambda object.
    auto quick = [](Runtime& r, std::thread::id& resumedOn) -> Task<int> {
        int v = co_await r.background(Priority::utility, [] { return 3; });
        co_await r.sleep(5ms);
        resumedOn = std::this_thread::get_id();
        co_return v;
    };
    std::thread::id resumedOn;
    auto q = quick(rt, resumedOn);
    ASSERT_TRUE(rt.runUntil([&] { return q.done(); }, 5s));
    EXPECT_EQ(q.result(), 3);
    EXPECT_EQ(resumedOn, mainThread);
    task.cancel();
    ASSERT_TRUE(rt.runUntil([&] { return task.done(); }, 5s));
    EXPECT_THROW(task.result(), Cancelled);
}

Task<void> forever(Runtime& rt, std::shared_ptr<int> held) {
    // The by-value pointer lives in the suspended frame, which makes the use count two until that
    // frame is destroyed.
    co_await rt.sleep(std::chrono::hours(1000));
    (void)held;
}

TEST(Runtime, ShutdownEndsEveryWaitingTaskWithCancelledAndFreesItsFrame) {
    // Declared outside the block so that both tasks outlive the runtime and can still be asked for
    // their results afterwards.
    Task<void> sleeping;
    Task<int> queued;
    auto held = std::make_shared<int>(0);
    {
        Runtime rt(RuntimeOptions::manualMode());
        sleeping = forever(rt, held);
        queued = rt.background(Priority::background, [] { return 1; });
        EXPECT_EQ(held.use_count(), 2);
    }
    EXPECT_EQ(held.use_count(), 1);  // the suspended frame was destroyed
    ASSERT_TRUE(sleeping.done());
    EXPECT_THROW(sleeping.result(), Cancelled);
    EXPECT_THROW(queued.result(), Cancelled);
}

}  // namespace
}  // namespace brindlery::platform::runtime
