/*
 * Drives the local notification center through its whole cycle on a virtual clock: permission,
 * adding, storing, delivery, banner and tap. A Fixture supplies the runtime, a temporary folder, a
 * recording delegate and a recording desktop, and can replace the center with a new one on the
 * same folder to play a restart. Time moves only when a test advances the runtime. The search for
 * the next calendar match and the fake center used by other tests are checked separately at the
 * end.
 */
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "../files/temp_folder.hpp"
#include "platform/base/error.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/notifications/fake_notification_center.hpp"
#include "platform/notifications/local_notification_center.hpp"
#include "platform/notifications/notification_issue.hpp"

namespace brindlery::platform::notifications {
namespace {

using namespace std::chrono_literals;
using runtime::Runtime;
using runtime::RuntimeOptions;

// Fixes the device time zone for as long as the object lives. The destructor clears it even when
// an assertion ends the test early, so the setting does not leak into the next test.
struct Zurich {
    Zurich() { dates::setDeviceTimeZone(dates::TimeZone::named("Europe/Zurich")); }
    ~Zurich() { dates::setDeviceTimeZone(std::nullopt); }
};

// The day is the one the outfit is for, while the numbers give the evening before: 2025-01-08 goes
// with 7 January at 22:00. Since the day forms the identifier, two calls with the same day make
// requests that replace each other.
NotificationRequest evening(const std::string& day, int y, int m, int d, int h, int min, std::string body = "Demain : jean et pull") {
    NotificationRequest r;
    r.identifier = "brindlery.evening." + day;
    r.content.title = "Ta tenue de demain";
    r.content.body = std::move(body);
    r.content.sound = true;
    r.content.userInfo = {{"brindleryDay", day}};
    r.trigger = CalendarTrigger{{y, m, d, h, min, std::nullopt, std::nullopt}, false};
    return r;
}

struct Recorder : NotificationDelegate {
    // The answer given for each notification; a test changes it to choose another presentation.
    PresentationOptions options{true, true, true, false};
    std::vector<DeliveredNotification> presented;
    std::vector<NotificationResponse> responses;
    PresentationOptions willPresent(const DeliveredNotification& n) override {
        presented.push_back(n);
        return options;
    }
    void didReceive(const NotificationResponse& r) override { responses.push_back(r); }
};

// The center takes ownership of its notifier, so this one writes through pointers to the fixture's
// fields, where the test can still read them and where they outlast a reopened center. Both
// pointers must be set before the notifier is handed over.
struct Desktop : DesktopNotifier {
    std::vector<std::pair<std::uint64_t, std::string>>* shown;
    std::function<void(std::uint64_t)>* activated;
    void show(std::uint64_t key, const std::string& title, const std::string&, bool) override { shown->push_back({key, title}); }
    void setActivated(std::function<void(std::uint64_t)> a) override { *activated = std::move(a); }
};

// The virtual clock starts on Monday 2025-01-06 at 08:00 UTC, 09:00 in Zurich.
struct Fixture {
    // The order of the members matters. The zone is in place before the runtime and the center are
    // built, and the center, declared last, is destroyed first, while the folder, runtime, lists
    // and delegate it uses still exist.
    Zurich zone;
    TempFolder tmp;
    Runtime rt{RuntimeOptions::manualMode()};
    std::vector<std::pair<std::uint64_t, std::string>> shown;
    std::function<void(std::uint64_t)> activated;
    Recorder delegate;
    std::unique_ptr<LocalNotificationCenter> center;

    Fixture() { reopen(); }
    void reopen() {
        // The old center goes first. A plain assignment would build the new one while the old one
        // was still alive on the same folder.
        center.reset();
        auto desktop = std::make_unique<Desktop>();
        desktop->shown = &shown;
        desktop->activated = &activated;
        center = std::make_unique<LocalNotificationCenter>(rt, tmp.path(), std::move(desktop));
        center->setDelegate(&delegate);
    }
};

// Returns the code of the error that f throws. If nothing is thrown the test is marked as failed
// and storeFailed is returned only to have a value; an exception of another type passes through.
NotificationIssue issueOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error<NotificationIssue>& e) {
        return e.code();
    }
    ADD_FAILURE() << "no error";
    return NotificationIssue::storeFailed;
}

TEST(LocalNotificationCenter, AddReplacesByIdentifierAndRemoves) {
    Fixture f;
    auto& c = *f.center;
    EXPECT_EQ(c.authorizationStatus(), AuthorizationStatus::notDetermined);
    // Permission has not been asked yet, so adding is refused whatever the request holds.
    EXPECT_EQ(issueOf([&] { c.add(evening("2025-01-08", 2025, 1, 7, 22, 0)); }), NotificationIssue::notAllowed);
    EXPECT_TRUE(c.requestAuthorization({true, true, false}));
    EXPECT_EQ(c.authorizationStatus(), AuthorizationStatus::authorized);

    c.add(evening("2025-01-08", 2025, 1, 7, 22, 0));
    c.add(evening("2025-01-09", 2025, 1, 8, 22, 0));
    // Same identifier as the first request, so two remain pending, not three.
    c.add(evening("2025-01-08", 2025, 1, 7, 22, 0, "Demain : robe"));
    auto pending = c.pendingRequests();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].identifier, "brindlery.evening.2025-01-08");  // the replaced one keeps its place
    EXPECT_EQ(pending[0].content.body, "Demain : robe");

    // An identifier that matches nothing is passed over without an error.
    c.removePendingRequests({"brindlery.evening.2025-01-08", "unknown"});
    ASSERT_EQ(c.pendingRequests().size(), 1u);
    EXPECT_EQ(c.pendingRequests()[0].identifier, "brindlery.evening.2025-01-09");
    c.removeAllPendingRequests();
    EXPECT_TRUE(c.pendingRequests().empty());

    c.setAuthorizationStatus(AuthorizationStatus::denied);
    EXPECT_FALSE(c.requestAuthorization({true, true, false}));  // a denial stands
}

TEST(LocalNotificationCenter, RefusesBadRequests) {
    Fixture f;
    // Permission comes first, otherwise every add below would end in notAllowed before its own
    // mistake could show.
    f.center->requestAuthorization({});
    auto with = [](std::optional<Trigger> t, std::string id = "x") {
        NotificationRequest r;
        r.identifier = std::move(id);
        r.trigger = std::move(t);
        return r;
    };
    // Each request breaks one rule: an empty identifier, no calendar field at all, month 13, hour
    // 24 (not read as the next midnight), minute 60, weekday 8, an interval of zero, a repeat
    // every 30 seconds, and an interval that is not a number.
    const std::vector<std::pair<NotificationRequest, NotificationIssue>> cases{
        {with(std::nullopt, ""), NotificationIssue::badIdentifier},
        {with(CalendarTrigger{{}, false}), NotificationIssue::badTrigger},
        {with(CalendarTrigger{{2025, 13, 1, 0, 0, {}, {}}, false}), NotificationIssue::badTrigger},
        {with(CalendarTrigger{{2025, 1, 1, 24, 0, {}, {}}, false}), NotificationIssue::badTrigger},
        {with(CalendarTrigger{{{}, {}, {}, 8, 60, {}, {}}, true}), NotificationIssue::badTrigger},
        {with(CalendarTrigger{{{}, {}, {}, {}, {}, {}, 8}, true}), NotificationIssue::badTrigger},
        {with(IntervalTrigger{0, false}), NotificationIssue::badTrigger},
        {with(IntervalTrigger{30, true}), NotificationIssue::badTrigger},
        {with(IntervalTrigger{std::nan(""), false}), NotificationIssue::badTrigger},
    };
    for (const auto& c : cases) EXPECT_EQ(issueOf([&] { f.center->add(c.first); }), c.second);
    EXPECT_TRUE(f.center->pendingRequests().empty());
}

TEST(LocalNotificationCenter, PendingRequestsSurviveANewCenterOnTheSameFolder) {
    Fixture f;
    f.center->requestAuthorization({});
    auto r = evening("2025-01-08", 2025, 1, 7, 22, 0);
    f.center->add(r);
    NotificationRequest daily;
    daily.identifier = "daily";
    // With no date fields, 8:30 matches on every day.
    daily.trigger = CalendarTrigger{{{}, {}, {}, 8, 30, {}, {}}, true};
    f.center->add(daily);
    f.reopen();
    EXPECT_EQ(f.center->authorizationStatus(), AuthorizationStatus::authorized);
    // The comparison covers the order as well as the contents, including user info and both kinds
    // of calendar trigger.
    EXPECT_EQ(f.center->pendingRequests(), (std::vector<NotificationRequest>{r, daily}));

    // A damaged file costs its contents, never the program.
    std::ofstream(f.tmp / LocalNotificationCenter::fileName) << "{\"pending\": [ {\"request\": 3}";
    // The temporary stream closes at the end of its statement, so the broken text is on disk
    // before the new center reads it.
    f.reopen();
    EXPECT_TRUE(f.center->pendingRequests().empty());
}

TEST(LocalNotificationCenter, DeliversAtTheCalendarTimeAndATapHandsOverTheUserInfo) {
    Fixture f;
    f.center->requestAuthorization({});
    // Monday 22:00 in Zurich is 13 hours after the start.
    f.center->add(evening("2025-01-07", 2025, 1, 6, 22, 0));
    // One minute short of the 13 hours: the request must still be pending and the delegate not yet
    // asked.
    f.rt.advance(12h + 59min);
    EXPECT_TRUE(f.delegate.presented.empty());
    EXPECT_EQ(f.center->pendingRequests().size(), 1u);
    f.rt.advance(1min);
    ASSERT_EQ(f.delegate.presented.size(), 1u);
    EXPECT_EQ(f.delegate.presented[0].date, Date::fromTimePoint(f.rt.clock().wallNow()));
    EXPECT_TRUE(f.center->pendingRequests().empty());
    ASSERT_EQ(f.center->deliveredNotifications().size(), 1u);
    ASSERT_EQ(f.center->banners().size(), 1u);
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].second, "Ta tenue de demain");

    // The desktop's click arrives from its own thread and is handled on the main queue.
    f.activated(f.shown[0].first);
    // The click has only been queued so far; the delegate hears of it when the main queue runs.
    EXPECT_TRUE(f.delegate.responses.empty());
    f.rt.runUntilIdle();
    ASSERT_EQ(f.delegate.responses.size(), 1u);
    EXPECT_EQ(f.delegate.responses[0].notification.request.content.userInfo.at("brindleryDay"), "2025-01-07");
    EXPECT_EQ(f.delegate.responses[0].actionIdentifier, "default");
    // A tap uses the notification up: its banner and its delivered entry both go, so a second tap
    // with the same key finds nothing and returns false.
    EXPECT_TRUE(f.center->banners().empty());
    EXPECT_TRUE(f.center->deliveredNotifications().empty());
    EXPECT_FALSE(f.center->tapBanner(f.shown[0].first));
}

TEST(LocalNotificationCenter, TheDelegateChoosesThePresentation) {
    struct Case {
        PresentationOptions options;
        std::size_t banners, desktop;
    };
    // The second flag alone gives a banner without the desktop, and the third alone gives neither.
    // Each round has its own fixture, so the counts start from zero.
    for (const auto& c : std::vector<Case>{{{true, true, true, false}, 1, 1}, {{false, true, false, false}, 1, 0},
             {{false, false, true, false}, 0, 0}}) {
        Fixture f;
        f.delegate.options = c.options;
        f.center->requestAuthorization({});
        // A request without a trigger is due at once and is delivered when the main queue next
        // runs.
        NotificationRequest now;
        now.identifier = "now";
        f.center->add(now);
        f.rt.runUntilIdle();
        EXPECT_EQ(f.delegate.presented.size(), 1u);
        EXPECT_EQ(f.center->banners().size(), c.banners);
        EXPECT_EQ(f.shown.size(), c.desktop);
        EXPECT_EQ(f.center->deliveredNotifications().size(), 1u);  // delivered either way
    }
}

TEST(LocalNotificationCenter, RepeatingRequestsStayAndMissedOnesComeOnceAtStart) {
    Fixture f;
    f.center->requestAuthorization({});
    NotificationRequest daily;
    daily.identifier = "daily";
    daily.trigger = CalendarTrigger{{{}, {}, {}, 10, {}, {}, {}}, true};  // 10:00 in Zurich
    f.center->add(daily);
    // From 09:00 on Monday, one hour reaches the first 10:00 and 24 more reach Tuesday's, which
    // makes two deliveries.
    f.rt.advance(1h);
    f.rt.advance(24h);
    EXPECT_EQ(f.delegate.presented.size(), 2u);
    EXPECT_EQ(f.center->pendingRequests().size(), 1u);
    EXPECT_EQ(f.center->deliveredNotifications().size(), 1u);  // the latest of the same identifier

    // A request due while the program was closed.
    f.center->add(evening("2025-01-08", 2025, 1, 7, 22, 0));
    f.center.reset();
    // It is Tuesday 10:00 when the center closes and Thursday 10:00 when it reopens. The evening
    // request fell due once and the daily one twice, on Wednesday and Thursday, yet each is
    // presented once: two in all.
    f.rt.advance(48h);
    // Drops the two earlier deliveries, so that only those made at the restart are counted.
    f.delegate.presented.clear();
    f.reopen();
    f.rt.runUntilIdle();
    ASSERT_EQ(f.delegate.presented.size(), 2u);
    // Another minute brings nothing more, so the daily request has moved on to its next 10:00 and
    // the late ones are not delivered again.
    f.rt.advance(1min);
    EXPECT_EQ(f.delegate.presented.size(), 2u);
}

TEST(LocalNotificationCenter, NothingIsShownWhileNotificationsAreDenied) {
    Fixture f;
    f.center->requestAuthorization({});
    f.center->add(evening("2025-01-07", 2025, 1, 6, 22, 0));
    f.center->setAuthorizationStatus(AuthorizationStatus::denied);
    // Passes the due time by an hour. The request was accepted while allowed, and on falling due
    // it leaves the pending list without the delegate being asked.
    f.rt.advance(14h);
    EXPECT_TRUE(f.delegate.presented.empty());
    EXPECT_TRUE(f.center->banners().empty());
    EXPECT_TRUE(f.center->pendingRequests().empty());
}

TEST(NextMatch, FindsTheFirstMatchingMoment) {
    Zurich zone;
    const auto& z = dates::deviceTimeZone();
    // Dereferences the result unchecked, so it may only be given local times that exist in the
    // zone.
    auto at = [&](int y, int mo, int d, int h, int mi) { return *dates::makeDate({y, mo, d, h, mi, 0, 0}, z); };
    const Date start = at(2025, 1, 6, 9, 0);  // a Monday
    struct Case {
        TriggerComponents c;
        std::optional<Date> expected;
    };
    // An empty field matches anything, and the earliest moment after the start wins. At 09:00 on
    // Monday, hour 8 has passed and gives Tuesday 08:00, minute 30 alone gives 09:30 the same day,
    // and 29 February waits for 2028 at midnight. Weekday 1 is Sunday.
    const std::vector<Case> cases{
        {{2025, 1, 6, 22, 0, {}, {}}, at(2025, 1, 6, 22, 0)},
        {{2025, 1, 6, 9, 0, {}, {}}, std::nullopt},  // exactly now is not after now
        {{2024, 12, 31, 22, 0, {}, {}}, std::nullopt},
        {{{}, {}, {}, 8, {}, {}, {}}, at(2025, 1, 7, 8, 0)},
        {{{}, {}, {}, {}, 30, {}, {}}, at(2025, 1, 6, 9, 30)},
        {{{}, {}, {}, 8, 0, {}, 1}, at(2025, 1, 12, 8, 0)},  // next Sunday
        {{{}, 2, 29, {}, {}, {}, {}}, at(2028, 2, 29, 0, 0)},
        {{2025, 3, 30, 2, 30, {}, {}}, std::nullopt},  // skipped by the spring clock change
    };
    for (const auto& c : cases) EXPECT_EQ(nextMatch(c.c, start, z), c.expected);
}

TEST(FakeNotificationCenter, DrivesDeliveriesFailuresAndTaps) {
    FakeNotificationCenter fake;
    Recorder delegate;
    fake.setDelegate(&delegate);
    fake.status = AuthorizationStatus::notDetermined;
    // The fake settles a request with this value: it becomes the status, and the call returns
    // false because it is a denial.
    fake.answer = AuthorizationStatus::denied;
    EXPECT_FALSE(fake.requestAuthorization({true, true, false}));
    EXPECT_EQ(fake.status, AuthorizationStatus::denied);

    // Adding one of these identifiers throws storeFailed and keeps nothing. The other add succeeds
    // although the status is denied, so the fake does not check permission there.
    fake.failingIdentifiers = {"brindlery.evening.2025-01-09"};
    fake.add(evening("2025-01-08", 2025, 1, 7, 22, 0));
    EXPECT_EQ(issueOf([&] { fake.add(evening("2025-01-09", 2025, 1, 8, 22, 0)); }), NotificationIssue::storeFailed);
    EXPECT_EQ(fake.pendingRequests().size(), 1u);
    // The fake delivers when told to, at the date given, and hands back what the delegate
    // answered.
    auto options = fake.deliver("brindlery.evening.2025-01-08", Date{0});
    EXPECT_EQ(options, std::optional<PresentationOptions>(delegate.options));
    EXPECT_TRUE(fake.tap("brindlery.evening.2025-01-08"));
    ASSERT_EQ(delegate.responses.size(), 1u);
    EXPECT_EQ(delegate.responses[0].notification.request.content.userInfo.at("brindleryDay"), "2025-01-08");
    // The first tap consumed the delivered notification.
    EXPECT_FALSE(fake.tap("brindlery.evening.2025-01-08"));
    EXPECT_GT(fake.calls, 0u);
}

}  // namespace
}  // namespace brindlery::platform::notifications
