/*
 * Drives the task scheduler on the virtual clock. A test submits a request for a registered
 * identifier, calls runWhileIdle to start what is due, then serves the main queue, which is where
 * the handler runs. The handler only stores the task, leaving the test to complete it or let its
 * time budget run out. The last test covers the separate bookkeeping of background time, with its
 * begin, end and expire calls.
 */
#include <gtest/gtest.h>

#include "platform/base/error.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/tasks/scheduler.hpp"
#include "platform/tasks/task_issue.hpp"

namespace brindlery::platform::tasks {
namespace {

using namespace std::chrono_literals;
using runtime::Runtime;
using runtime::RuntimeOptions;

const std::string analyse = "ch.brindlery.app.analyse";

// The scheduler uses the runtime, so rt is declared first. The registered handler captures this,
// so a Fixture must not be moved. Keeping the shared pointers in launched lets tests act on a task
// after its handler has returned.
struct Fixture {
    Runtime rt{RuntimeOptions::manualMode()};
    TaskScheduler scheduler{rt, 30s};
    std::vector<std::shared_ptr<BackgroundTask>> launched;
    Date now() { return Date::fromTimePoint(rt.clock().wallNow()); }
    Fixture() {
        EXPECT_TRUE(scheduler.registerTask(analyse, [this](std::shared_ptr<BackgroundTask> t) { launched.push_back(t); }));
    }
};

TEST(TaskScheduler, RunsADueRequestOnTheMainQueueWhenIdle) {
    Fixture f;
    f.scheduler.submit({analyse, f.now().addingSeconds(14400), false, false});
    EXPECT_EQ(f.scheduler.pendingRequests().size(), 1u);
    EXPECT_EQ(f.scheduler.runWhileIdle(), 0u);  // too early
    // Reaches the earliest date exactly, 14400 seconds after submission, and that is enough for
    // the request to be due.
    f.rt.advance(std::chrono::seconds(14400));
    EXPECT_EQ(f.scheduler.runWhileIdle(), 1u);
    EXPECT_TRUE(f.launched.empty());  // the handler runs from the main queue
    f.rt.runUntilIdle();
    ASSERT_EQ(f.launched.size(), 1u);
    EXPECT_EQ(f.launched[0]->kind(), TaskKind::processing);
    EXPECT_EQ(f.launched[0]->identifier(), analyse);
    EXPECT_TRUE(f.scheduler.pendingRequests().empty());
    // The request has left the pending list but the task counts as running until it reports
    // completion.
    EXPECT_EQ(f.scheduler.running(), 1u);

    f.launched[0]->setTaskCompleted(true);
    f.launched[0]->setTaskCompleted(false);  // only the first report counts
    EXPECT_EQ(f.launched[0]->completion(), std::optional<bool>(true));
    EXPECT_EQ(f.scheduler.running(), 0u);
    // Completed before the budget: no expiration later.
    bool expired = false;
    f.launched[0]->setExpirationHandler([&] { expired = true; });
    // Twice the 30-second budget, so an expiry timer left behind by completion would show.
    f.rt.advance(60s);
    EXPECT_FALSE(expired);
}

TEST(TaskScheduler, ExpiresATaskThatOutrunsItsBudget) {
    Fixture f;
    // With no earliest date the request is due immediately.
    f.scheduler.submit({analyse, std::nullopt, true, false});
    f.scheduler.runWhileIdle();
    f.rt.runUntilIdle();
    ASSERT_EQ(f.launched.size(), 1u);
    int expirations = 0;
    f.launched[0]->setExpirationHandler([&] {
        ++expirations;
        f.launched[0]->setTaskCompleted(false);
    });
    f.rt.advance(29s);
    EXPECT_EQ(expirations, 0);
    // The budget ends at 29 + 1 = 30 seconds, and expiry comes on that very second, not after it.
    f.rt.advance(1s);
    EXPECT_EQ(expirations, 1);
    EXPECT_TRUE(f.launched[0]->expired());
    EXPECT_EQ(f.launched[0]->completion(), std::optional<bool>(false));
}

TEST(TaskScheduler, SubmitReplacesCancelsAndNeedsARegisteredHandler) {
    Fixture f;
    f.scheduler.submit({analyse, f.now().addingSeconds(100), false, false});
    f.scheduler.submit({analyse, f.now().addingSeconds(200), true, true});
    // A second submit for the same identifier replaces the first, so one request remains and
    // carries the new flags.
    ASSERT_EQ(f.scheduler.pendingRequests().size(), 1u);
    EXPECT_TRUE(f.scheduler.pendingRequests()[0].requiresNetworkConnectivity);
    EXPECT_TRUE(f.scheduler.pendingRequests()[0].requiresExternalPower);
    f.scheduler.cancel(analyse);
    EXPECT_TRUE(f.scheduler.pendingRequests().empty());

    EXPECT_FALSE(f.scheduler.registerTask(analyse, [](auto) {}));  // one handler per identifier
    try {
        f.scheduler.submit({"other", std::nullopt, false, false});
        FAIL();
    } catch (const Error<TaskIssue>& e) {
        EXPECT_EQ(e.code(), TaskIssue::notRegistered);
    }
}

TEST(TaskScheduler, ARunningTaskIsNotLaunchedTwice) {
    Fixture f;
    f.scheduler.submit({analyse, std::nullopt, false, false});
    f.scheduler.runWhileIdle();
    f.rt.runUntilIdle();
    f.scheduler.submit({analyse, std::nullopt, false, false});  // the handler reschedules itself
    // The new request is accepted but stays pending while the first run is open. Completing that
    // run lets the next call start it.
    EXPECT_EQ(f.scheduler.runWhileIdle(), 0u);
    f.launched[0]->setTaskCompleted(true);
    EXPECT_EQ(f.scheduler.runWhileIdle(), 1u);
    f.rt.runUntilIdle();
    EXPECT_EQ(f.launched.size(), 2u);
}

TEST(BackgroundTime, BeginEndAndExpiry) {
    BackgroundTime time;
    std::vector<std::string> expired;
    auto a = time.begin("Photo Ulvar", [&] { expired.push_back("a"); });
    auto b = time.begin("Photo Ulvar", [&] { expired.push_back("b"); });
    EXPECT_NE(a, invalidBackgroundTime);
    EXPECT_NE(a, b);
    EXPECT_EQ(time.active(), 2u);
    time.end(a);
    // Ending an identifier again, or ending the invalid one, changes nothing: b stays active.
    time.end(a);
    time.end(invalidBackgroundTime);
    EXPECT_EQ(time.active(), 1u);
    time.expireAll();
    // The first call already removed b, so its handler runs once. The handler of a, ended earlier,
    // never runs.
    time.expireAll();
    EXPECT_EQ(expired, std::vector<std::string>{"b"});
    EXPECT_EQ(time.active(), 0u);
}

}  // namespace
}  // namespace brindlery::platform::tasks
