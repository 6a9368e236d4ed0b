/*
 * Checks the runtime's clocks, timers and sleeps, mostly in manual mode, where running the queue
 * leaves the time alone and advance moves it. A test sets its timers or coroutines, advances by a
 * chosen amount, then compares what ran, in which order and at which virtual millisecond. The last
 * tests show that the virtual clock is refused in real mode and that real sleeps can end on time
 * or by cancellation.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/runtime/runtime.hpp"

namespace brindlery::platform::runtime {
namespace {

using namespace std::chrono_literals;

TEST(VirtualClock, TimersAndSleepsFireInDeadlineOrderThenSchedulingOrder) {
    Runtime rt(RuntimeOptions::manualMode());
    auto start = rt.clock().now();
    auto wallStart = rt.clock().wallNow();
    std::vector<std::string> log;
    // Reads the clock inside the callback: the timer due at 1s must log "a@1000" although the
    // advance asked for 1500ms, so the clock has to stop at each deadline on its way.
    auto stamp = [&](std::string name) {
        log.push_back(name + "@" + std::to_string((rt.clock().now() - start) / 1ms));
    };
    auto t3 = rt.after(3s, [&] { stamp("c"); });
    auto t1 = rt.after(1s, [&] { stamp("a"); });
    // Created between timers a and b with the same deadline, so its place in the log shows that
    // ties follow scheduling order.
    auto s1 = rt.sleep(1s);
    s1.whenDone([&](const Task<void>&) { stamp("sleep"); });
    auto t1b = rt.after(1s, [&] { stamp("b"); });
    auto t2 = rt.after(2s, [&] { stamp("x"); });
    t2.cancel();

    rt.advance(1500ms);
    EXPECT_EQ(log, (std::vector<std::string>{"a@1000", "sleep@1000", "b@1000"}));
    EXPECT_EQ(rt.clock().now() - start, 1500ms);
    EXPECT_EQ(rt.clock().wallNow() - wallStart, 1500ms);
    rt.advance(10s);
    EXPECT_EQ(log.back(), "c@3000");
    EXPECT_EQ(log.size(), 4u);  // the cancelled timer never ran
    EXPECT_THROW(t2.result(), Cancelled);
}

Task<void> steps(Runtime& rt, std::vector<int>& at) {
    auto start = rt.clock().now();
    for (int i = 0; i < 3; ++i) {
        // Each sleep is set only once the previous one ends, at 400 and then 800. The third falls
        // due at 1200, past the first advance of 1000.
        co_await rt.sleep(400ms);
        at.push_back(static_cast<int>((rt.clock().now() - start) / 1ms));
    }
}

TEST(VirtualClock, TimersSetWhileAdvancingFireInTheSameAdvanceWhenDue) {
    Runtime rt(RuntimeOptions::manualMode());
    std::vector<int> at;
    auto task = steps(rt, at);
    rt.advance(1s);
    EXPECT_EQ(at, (std::vector<int>{400, 800}));
    rt.advance(200ms);
    EXPECT_EQ(at, (std::vector<int>{400, 800, 1200}));
    EXPECT_TRUE(task.done());
}

TEST(VirtualClock, ZeroOrNegativeSleepsEndWhenRunUntilIdleWithoutMovingTime) {
    Runtime rt(RuntimeOptions::manualMode());
    auto start = rt.clock().now();
    auto zero = rt.sleep(0s);
    // A deadline already past counts as due, and the sleep ends normally rather than with
    // Cancelled.
    auto negative = rt.sleep(-5s);
    rt.runUntilIdle();
    EXPECT_TRUE(zero.done());
    EXPECT_TRUE(negative.done());
    EXPECT_NO_THROW(negative.result());
    EXPECT_EQ(rt.clock().now(), start);
}

TEST(VirtualClock, WallTimeCanJumpAloneAndTheDefaultStartIsFixed) {
    Runtime rt(RuntimeOptions::manualMode());
    EXPECT_EQ(rt.clock().wallNow().time_since_epoch(), std::chrono::seconds(1736150400));
    auto steady = rt.clock().now();
    rt.virtualClock().setWallTime(WallTime(std::chrono::seconds(0)));
    EXPECT_EQ(rt.clock().now(), steady);
    EXPECT_EQ(rt.clock().wallNow().time_since_epoch(), std::chrono::seconds(0));
}

TEST(VirtualClock, OnlyInManualMode) {
    Runtime rt(RuntimeOptions::realMode(1));
    EXPECT_THROW(rt.virtualClock(), std::logic_error);
    EXPECT_THROW(rt.advance(1s), std::logic_error);
}

TEST(RealClock, SleepEndsAfterItsDurationAndCancelEndsItEarly) {
    Runtime rt(RuntimeOptions::realMode(1));
    auto start = std::chrono::steady_clock::now();
    auto shortSleep = rt.sleep(20ms);
    auto longSleep = rt.sleep(std::chrono::hours(1));
    ASSERT_TRUE(rt.runUntil([&] { return shortSleep.done(); }, 5s));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    EXPECT_NO_THROW(shortSleep.result());
    longSleep.cancel();
    // Checked without serving the loop again: cancel alone completes the task.
    ASSERT_TRUE(longSleep.done());
    EXPECT_THROW(longSleep.result(), Cancelled);
}

}  // namespace
}  // namespace brindlery::platform::runtime
