/*
 * Checks the main queue's order, its survival of throwing jobs and the stopping of the real loop,
 * then the text form of priorities. Jobs wait until a test serves the queue, whichever thread
 * posted them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/runtime.hpp"

namespace brindlery::platform::runtime {
namespace {

TEST(MainQueue, RunsJobsInPostingOrderAndJobsPostedMeanwhileAfterThem) {
    Runtime rt(RuntimeOptions::manualMode());
    std::vector<std::string> order;
    rt.post([&] {
        order.push_back("a");
        rt.post([&] { order.push_back("a2"); });
    });
    rt.post([&] { order.push_back("b"); });
    std::thread other([&] { rt.post([&] { order.push_back("c"); }); });
    // Joining first fixes the order: c is queued behind b before anything runs, and a2, posted
    // only while a runs, lands after c.
    other.join();
    EXPECT_TRUE(order.empty());  // nothing runs before the queue is served
    rt.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "a2"}));
    EXPECT_EQ(rt.runUntilIdle(), 0u);
}

TEST(MainQueue, AFailingJobDoesNotStopTheQueue) {
    Runtime rt(RuntimeOptions::manualMode());
    bool after = false;
    rt.post([] { throw std::runtime_error("panne"); });
    rt.post([] { throw Cancelled(); });
    rt.post([&] { after = true; });
    rt.runUntilIdle();
    EXPECT_TRUE(after);
}

TEST(MainQueue, RealLoopRunsUntilStopped) {
    Runtime rt;
    int seen = 0;
    std::thread other([&] {
        rt.post([&] { ++seen; });
        // Posted behind the increment, so the loop has counted once before it is told to stop.
        rt.post([&] { rt.stop(); });
    });
    rt.run();
    other.join();
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(rt.main().onMainThread());
}

TEST(Priority, RawValuesRoundTripStrictly) {
    for (auto p : allPriorities) EXPECT_EQ(priorityFromRaw(rawValue(p)), p);
    // Matching is by exact letter case, and an unknown text gives nullopt rather than a default.
    EXPECT_EQ(priorityFromRaw("UserInitiated"), std::nullopt);
    EXPECT_EQ(priorityFromRaw(""), std::nullopt);
}

}  // namespace
}  // namespace brindlery::platform::runtime
