/*
 * Checks how StudioDelegate passes system events on, using a fake notification centre, a task
 * scheduler and a recording discovery. didFinishLaunching() connects the delegate to the centre
 * and the scheduler, and must come before a tap or a scheduled task can reach it. A tapped day is
 * written to the plan by a job posted to the manual runtime, so tests pump the runtime before they
 * look. Background tasks go to discovery or are completed as failed.
 */
#include "app_fixture.hpp"
#include "app/studio_delegate.hpp"
#include "platform/notifications/fake_notification_center.hpp"

namespace brindlery::app::testing {
namespace {

namespace notes = platform::notifications;
namespace tasks = platform::tasks;

class DelegateTest : public ::testing::Test {
protected:
    DelegateTest() : rt(rtm::RuntimeOptions::manualMode()), scheduler(rt), discovery(log) {}

    // Jobs are posted, not run inline, which lets a test look at the state before the queue runs.
    // A null d stands for a program without discovery.
    StudioDelegate make(DiscoveryHooks* d) {
        return StudioDelegate([this](std::function<void()> job) { rt.post(std::move(job)); }, d, plan);
    }

    // Adds the request and delivers it at once, so that it is ready to be tapped.
    void add(const std::string& id, std::map<std::string, std::string> info) {
        notes::NotificationRequest r;
        r.identifier = id;
        r.content.title = "Ta tenue de demain";
        r.content.userInfo = std::move(info);
        center.add(r);
        center.deliver(id, notes::Date{});
    }

    rtm::Runtime rt;
    tasks::TaskScheduler scheduler;
    notes::FakeNotificationCenter center;
    CallLog log;
    RecordingDiscovery discovery;
    OpenPlan plan;
};

TEST_F(DelegateTest, ForegroundNotificationsShowAsBannerListAndSoundNeverBadge) {
    auto delegate = make(&discovery);
    EXPECT_TRUE(delegate.didFinishLaunching(center, scheduler));
    EXPECT_EQ(center.delegate(), &delegate);
    notes::NotificationRequest r;
    r.identifier = "n1";
    center.add(r);
    const auto options = center.deliver("n1", notes::Date{});
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(*options, (notes::PresentationOptions{true, true, true, false}));
}

TEST_F(DelegateTest, TappedReminderHandsItsDayOverOnTheMainQueue) {
    auto delegate = make(&discovery);
    delegate.didFinishLaunching(center, scheduler);
    // Holds a valid day under a different key, to show that the key decides and not the look of
    // the value.
    add("other", {{"kind", "2025-06-11"}});
    add("first", {{std::string(reminderDayKey), "2025-06-11"}});
    add("second", {{std::string(reminderDayKey), "2025-06-12"}});

    EXPECT_TRUE(center.tap("other"));
    rt.runUntilIdle();
    EXPECT_FALSE(plan.day.get().has_value()) << "no day key: the holder is left alone";

    EXPECT_TRUE(center.tap("first", "snooze"));
    EXPECT_FALSE(plan.day.get().has_value()) << "written on the main queue, not from the centre's call";
    // Both jobs are queued before the runtime is pumped: the first writes 2025-06-11, then the
    // second replaces it with 2025-06-12.
    EXPECT_TRUE(center.tap("second"));
    rt.runUntilIdle();
    EXPECT_EQ(plan.day.get(), "2025-06-12") << "the later tap wins, whatever the action";
}

TEST_F(DelegateTest, ProcessingTaskGoesToDiscoveryAnythingElseFailsAtOnce) {
    auto delegate = make(&discovery);
    delegate.didFinishLaunching(center, scheduler);
    // Takes the full route: submitted under the identifier, launched by the scheduler, then passed
    // by the delegate to discovery.
    scheduler.submit({std::string(analyseTaskIdentifier), std::nullopt, false, false});
    EXPECT_EQ(scheduler.runWhileIdle(), 1u);
    rt.runUntilIdle();
    EXPECT_EQ(log.calls, std::vector<std::string>{"discovery.process"});

    // Same identifier but another kind, so the kind alone causes the refusal. The completion is
    // checked without pumping the runtime, because the failure must be reported within the call.
    auto refresh = std::make_shared<tasks::BackgroundTask>(std::string(analyseTaskIdentifier), tasks::TaskKind::appRefresh);
    delegate.launch(refresh);
    EXPECT_EQ(refresh->completion(), false);
    EXPECT_EQ(log.calls.size(), 1u);
}

TEST_F(DelegateTest, WithoutDiscoveryTheProcessingTaskEndsAsFailed) {
    auto delegate = make(nullptr);
    delegate.didFinishLaunching(center, scheduler);
    // Nobody is there to finish the task, so the delegate has to complete it itself; otherwise
    // completion() would hold no result.
    auto task = std::make_shared<tasks::BackgroundTask>(std::string(analyseTaskIdentifier), tasks::TaskKind::processing);
    delegate.launch(task);
    EXPECT_EQ(task->completion(), false);
}

}  // namespace
}  // namespace brindlery::app::testing
