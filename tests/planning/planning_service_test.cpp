/*
 * Runs the planning service against a notification centre, a calendar, a library and a clock that
 * the test controls, and checks how a day's style is chosen and which evening reminders end up
 * pending. The usual path is to seed the harness, make the service, attach library and weather,
 * flip a switch with run(), then call settle() before looking at the results. That last step
 * matters because a library change is acted on only after a delay in virtual time. The reminder
 * tests share a fixture that sets the clock two hours before the default reminder time.
 */
#include <gtest/gtest.h>

#include "planning/planning_service.hpp"
#include "planning_harness.hpp"

namespace brindlery::planning {
namespace {

using namespace std::chrono_literals;
using testing::Harness;
using testing::local;
using testing::piece;
using testing::zurich;
namespace notes = platform::notifications;
namespace cal = platform::calendar;
using model::Category;

// The identifier is copied before the title is moved away; in the other order it would be read
// from a moved-from string. Two events with the same title therefore share one identifier.
cal::Event event(std::string title, Date start, Date end, bool allDay = false) {
    cal::Event e;
    e.identifier = title;
    e.title = std::move(title);
    e.startDate = start;
    e.endDate = end;
    e.isAllDay = allDay;
    return e;
}

// ---- The style of a day ---------------------------------------------------------------------------

TEST(PlanningOccasion, ExplicitChoiceThenSavedOutfitThenWishThenCalendarThenRoutine) {
    Harness h(local(2025, 3, 10, 9));  // a Monday
    auto& s = h.make();
    const Date wednesday = local(2025, 3, 12, 15);
    // Every layer is filled at once and neighbouring layers disagree (sport, office, smart,
    // sport), so removing the top one each time shows which answers next. Days are keyed by date
    // while the lookup passes 15:00, so the hour plays no part.
    h.db->change([](model::LibraryData& d) {
        d.routine = {Occasion::office, Occasion::casual, Occasion::sport, Occasion::office,
                     Occasion::office, Occasion::smart, Occasion::casual};
        d.occasions["2025-03-12"] = Occasion::sport;
        d.moods = std::map<std::string, std::string>{{"2025-03-12", "une tenue chic"}};
    });
    h.db->save(model::Look{}, local(2025, 3, 12), Occasion::office, {}, false, false);
    EXPECT_EQ(s.occasion(wednesday, *h.db), Occasion::sport);
    h.db->change([](model::LibraryData& d) { d.occasions.clear(); });
    EXPECT_EQ(s.occasion(wednesday, *h.db), Occasion::office);
    h.db->change([](model::LibraryData& d) { d.journal.clear(); });
    // The wish is a free sentence, and this one is read as smart.
    EXPECT_EQ(s.occasion(wednesday, *h.db), Occasion::smart);
    h.db->change([](model::LibraryData& d) { d.moods->clear(); });
    EXPECT_EQ(s.occasion(wednesday, *h.db), Occasion::sport);  // routine, Wednesday

    // The calendar counts only while reading is on.
    h.calendar.setStatus(cal::AuthorizationStatus::fullAccess);
    h.calendar.setEvents({event("Réunion client", local(2025, 3, 12, 10), local(2025, 3, 12, 11)),
                          event("Padel", local(2025, 3, 12, 19), local(2025, 3, 12, 20))});
    // Wednesday's routine moves from sport to casual so that office can come only from the
    // calendar, and the later return to casual only from the routine.
    h.db->change([](model::LibraryData& d) { d.routine[2] = Occasion::casual; });
    s.attach(*h.db, *h.weather);
    h.run(s.setCalendar(true));
    h.settle();
    // The meeting and the evening game fall on the same day, which still gets a single suggestion:
    // office.
    EXPECT_EQ(s.suggestions().at("2025-03-12"), Occasion::office);
    EXPECT_EQ(s.occasion(wednesday, *h.db), Occasion::office);
    h.run(s.setCalendar(false));
    EXPECT_TRUE(s.suggestions().empty());
    EXPECT_EQ(s.occasion(wednesday, *h.db), Occasion::casual);

    // Routine indices: Monday first, Saturday 5, Sunday 6.
    EXPECT_EQ(s.occasion(local(2025, 3, 10, 12), *h.db), Occasion::office);
    EXPECT_EQ(s.occasion(local(2025, 3, 15, 12), *h.db), Occasion::smart);
    EXPECT_EQ(s.occasion(local(2025, 3, 16, 12), *h.db), Occasion::casual);
}

TEST(PlanningSettings, StoredReminderTimeIsReadOnlyWhenItIsAWholeMinuteOfTheDay) {
    struct Case {
        std::optional<platform::defaults::Value> stored;
        int minutes;
    };
    // Both ends of the day, 0 and 1439 (23:59), are kept. 1440 and -1 lie outside it, a string is
    // refused even when it spells a valid number, and an absent value has nothing to read. Each of
    // these gives the default of 1320, which is 22 × 60, or 22:00.
    const Case cases[] = {{std::int64_t{0}, 0}, {std::int64_t{1439}, 1439}, {std::int64_t{1440}, 1320},
                          {std::int64_t{-1}, 1320}, {std::string("465"), 1320}, {std::nullopt, 1320}};
    for (const auto& c : cases) {
        Harness h(local(2025, 3, 10, 9));
        if (c.stored) h.defaults.set(PlanningService::minutesKey, *c.stored);
        EXPECT_EQ(h.make().minutes(), c.minutes);
    }
    Harness h(local(2025, 3, 10, 9));
    auto& s = h.make();
    // Only the time of day is taken: 7 × 60 + 45 = 465 minutes, and 2 January is forgotten. time()
    // puts those minutes on the current day, hence 10 March below.
    s.setTime(local(2025, 1, 2, 7, 45));
    EXPECT_EQ(s.minutes(), 465);
    EXPECT_EQ(h.defaults.get<std::int64_t>(PlanningService::minutesKey).value, 465);
    EXPECT_EQ(s.time(), local(2025, 3, 10, 7, 45));
}

// ---- Reminders --------------------------------------------------------------------------------------

class Reminders : public ::testing::Test {
protected:
    // At 20:00 the default 22:00 reminder about tomorrow is still ahead. Weather and clothes are
    // loaded before any service exists, so a test can still alter them before it calls start().
    explicit Reminders(Date start = local(2025, 3, 10, 20)) : h(start) {
        h.loadWeek();
        h.dress();
    }
    // Attaches the sources before switching the reminder on, then settles so that the first batch
    // of requests is in the centre when the test body goes on.
    PlanningService& start() {
        auto& s = h.make();
        s.attach(*h.db, *h.weather);
        h.run(s.setReminder(true));
        h.settle();
        return s;
    }
    Harness h;
};

TEST_F(Reminders, OneRequestPerComingDayWithItsTextTriggerAndDay) {
    auto& s = start();
    EXPECT_TRUE(s.reminderEnabled());
    // The six days are 11 to 16 March. A reminder fires on the evening before its day, so the one
    // about today was due on the 9th and is left out.
    EXPECT_EQ(s.plannedCount(), 6);
    EXPECT_EQ(s.schedulingMessage(), std::nullopt);
    auto pending = h.center.pendingRequests();
    ASSERT_EQ(pending.size(), 6u);
    const auto& first = pending[0];
    EXPECT_EQ(first.identifier, "brindlery.evening.2025-03-11");
    EXPECT_EQ(first.content.title, "Demain, mardi 11 mars · Bureau");
    // The body has two lines, the weather and then the pieces. Later tests rely on this when they
    // cut at the line break or search for a piece's name.
    EXPECT_EQ(first.content.body, "12 à 18 °C\nChemise blanche · Pantalon marine · Derbies");
    EXPECT_TRUE(first.content.sound);
    EXPECT_EQ(first.content.userInfo, (std::map<std::string, std::string>{{"brindleryDay", "2025-03-11"}}));
    // The trigger falls on the 10th although the identifier names the 11th: the identifier carries
    // the day being announced, not the day of firing.
    notes::TriggerComponents at;
    at.year = 2025, at.month = 3, at.day = 10, at.hour = 22, at.minute = 0;
    EXPECT_EQ(first.trigger, notes::Trigger(notes::CalendarTrigger{at, false}));
    EXPECT_EQ(pending[5].identifier, "brindlery.evening.2025-03-16");
    // The service also stores what it scheduled, as identifier to firing time in Unix seconds.
    // This record is what later lets it recognise its own requests.
    auto history = h.defaults.get<platform::defaults::Dictionary>(PlanningService::scheduledKey).value;
    ASSERT_TRUE(history);
    EXPECT_EQ(history->size(), 6u);
    EXPECT_EQ(std::get<double>(history->at("brindlery.evening.2025-03-11")), local(2025, 3, 10, 22).unixTime());
}

TEST_F(Reminders, ABurstOfChangesCostsOneRebuildAfterTheLastOne) {
    auto& s = start();
    const int before = s.completedRebuilds();
    // Each change restarts the wait. The fifth is made at 400 ms and the loop ends at 500 ms, so
    // 100 ms have already passed since it; 70 more make 170 and nothing runs, and 10 more reach
    // the 180 ms at which the single rebuild happens.
    for (int i = 0; i < 5; ++i) {
        h.db->change([i](model::LibraryData& d) { d.garments[0].name = "Chemise " + std::to_string(i); });
        h.rt.advance(100ms);
    }
    EXPECT_EQ(s.completedRebuilds(), before);
    h.rt.advance(70ms);
    EXPECT_EQ(s.completedRebuilds(), before);
    h.rt.advance(10ms);
    EXPECT_EQ(s.completedRebuilds(), before + 1);
    h.settle();
    EXPECT_EQ(s.completedRebuilds(), before + 1);
    EXPECT_NE(h.center.pendingRequests()[0].content.body.find("Chemise 4"), std::string::npos);
}

TEST_F(Reminders, AChangeDuringTheBatchStopsTheRebuildAndAnotherFollows) {
    auto& s = start();
    const int before = s.completedRebuilds();
    h.db->change([](model::LibraryData& d) { d.garments[2].name = "Bottines"; });
    // The steps are taken by hand here because settle() would run the batch to its end. The clock
    // is moved exactly to the 180 ms deadline, one timer is fired and the main queue is drained,
    // which leaves the batch queued but not started.
    h.rt.virtualClock().moveTo(h.rt.clock().now() + 180ms);
    // Fire the debounce timer only: the batch waits in the utility lane.
    ASSERT_TRUE(h.rt.virtualClock().fireNext(h.rt.clock().now()));
    h.rt.main().runUntilIdle();
    ASSERT_EQ(h.rt.manualPool().pendingCount(), 1u);
    // This second change makes the queued batch out of date before it has run.
    h.db->change([](model::LibraryData& d) { d.garments[2].name = "Baskets"; });
    // The count is taken after the second change and before the batch runs, so any call made by
    // the outdated batch would show. The second change's own 180 ms have not passed yet.
    const auto calls = h.center.calls;
    h.rt.runUntilIdle();
    EXPECT_EQ(h.center.calls, calls);  // the stale batch touched nothing
    h.settle();
    // Two changes, but one completed rebuild: the batch that stopped is not counted.
    EXPECT_EQ(s.completedRebuilds(), before + 1);
    EXPECT_NE(h.center.pendingRequests()[0].content.body.find("Baskets"), std::string::npos);
}

TEST_F(Reminders, IdenticalRequestsStayChangedOnesAreReplacedAndAFailedDayIsDropped) {
    auto& s = start();
    // The 12th must also change below. An identical request would be left in place, add() would
    // not be called for it, and the failure would go unnoticed.
    h.center.failingIdentifiers = {"brindlery.evening.2025-03-12"};
    // A request of another kind, to show that a rebuild leaves alone what the service did not
    // schedule.
    h.center.add({"other.kind", {"x", "y", false, {}}, notes::Trigger(notes::IntervalTrigger{3600, false})});
    h.db->change([](model::LibraryData& d) {
        d.manual["2025-03-12"] = model::Forecast{14, 19, 0, 10, 0};
        d.manual["2025-03-13"] = model::Forecast{12, 18, 80, 10, 61};
    });
    h.settle();
    // Six days less the refused one. Its earlier request is gone too, so no outdated text stays
    // pending for the 12th.
    EXPECT_EQ(s.plannedCount(), 5);
    EXPECT_EQ(s.schedulingMessage(), std::string(PlanningService::schedulingFailed));
    auto ids = h.pendingIDs();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "brindlery.evening.2025-03-12"), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "other.kind"), 1);
    for (const auto& r : h.center.pendingRequests()) {
        if (r.identifier == "brindlery.evening.2025-03-13") {
            // The third forecast value is the chance of rain. It appears in the text at 80 for
            // this day, while the days at zero show temperatures alone.
            EXPECT_EQ(r.content.body.substr(0, r.content.body.find('\n')), "12 à 18 °C · pluie 80 %");
        }
    }
    // A later complete pass clears the message.
    h.center.failingIdentifiers.clear();
    h.rt.advance(0ms);
    // The library has not changed since the failure, so the new attempt has to be asked for.
    s.refresh();
    h.settle();
    EXPECT_EQ(s.plannedCount(), 6);
    EXPECT_EQ(s.schedulingMessage(), std::nullopt);
}

TEST_F(Reminders, ManualWeatherDeliveredReminderAndPassedTimes) {
    // The fixture has already loaded a full week, which must go before the shorter one is put in.
    h.forecasts.clear();
    h.loadWeek(3);  // today and the next two days only
    h.db->change([](model::LibraryData& d) { d.manual["2025-03-15"] = model::Forecast{13, 19, 0, 0, 0}; });
    auto& s = start();
    // The 13th and 14th have neither a loaded nor a manual forecast and get no reminder. The 15th
    // is there through its manual forecast alone.
    EXPECT_EQ(h.pendingIDs(), (std::vector<std::string>{"brindlery.evening.2025-03-11",
                                                        "brindlery.evening.2025-03-12",
                                                        "brindlery.evening.2025-03-15"}));
    // Tomorrow's reminder was shown: it is not scheduled again.
    h.center.deliver("brindlery.evening.2025-03-11", h.now());
    s.refresh();
    h.settle();
    EXPECT_EQ(s.plannedCount(), 2);
    // At 22:10 tomorrow's evening has passed.
    h.rt.virtualClock().setWallTime((local(2025, 3, 10, 22, 10)).timePoint());
    s.refresh();
    h.settle();
    // Still two, those about the 12th and the 15th. The reminder about the 11th was already left
    // out as delivered, and its time passing does not bring it back.
    EXPECT_EQ(h.pendingIDs().size(), 2u);
}

TEST_F(Reminders, ASavedOutfitOfTheDayIsUsedOnlyWhenItsStyleAndPiecesHold) {
    auto& s = start();
    model::Look look;
    // These pieces have empty names and are accepted, while the one added further down has a name
    // and is refused: a name is not what makes a piece known.
    look.items = {piece("b", Category::bottom, ""), piece("t", Category::top, ""), piece("s", Category::shoes, "")};
    h.db->save(look, local(2025, 3, 11), Occasion::office, {}, false, false);
    // The day's style, chosen explicitly, is not the saved outfit's.
    h.db->save(look, local(2025, 3, 12), Occasion::sport, {}, false, false);
    // Without this choice the saved outfit would itself set the day's style to sport, and the two
    // could not disagree.
    h.db->change([](model::LibraryData& d) { d.occasions["2025-03-12"] = Occasion::office; });
    h.settle();
    auto pending = h.center.pendingRequests();
    EXPECT_NE(pending[0].content.body.find("tenue prévue"), std::string::npos);
    EXPECT_EQ(pending[1].content.body.find("tenue prévue"), std::string::npos);
    // A saved outfit holding a piece known nowhere is not used either.
    look.items.push_back(piece("ghost", Category::accessory, "Foulard"));
    // Saving again for the same day takes the place of the first outfit, otherwise the text would
    // still announce it.
    h.db->save(look, local(2025, 3, 11), Occasion::office, {}, false, false);
    h.settle();
    EXPECT_EQ(h.center.pendingRequests()[0].content.body.find("tenue prévue"), std::string::npos);
    // A refused outfit does not cost the day its reminder; the text just no longer presents it as
    // planned.
    EXPECT_EQ(s.plannedCount(), 6);
}

TEST_F(Reminders, DeniedNotificationsBlockTheReminderAndRemoveItsRequests) {
    auto& s = start();
    ASSERT_EQ(h.center.pendingRequests().size(), 6u);
    // Permission is withdrawn behind the service's back, so it finds out only at the next refresh.
    // It then switches the reminder off, stores that, and keeps a separate blocked state to tell a
    // refusal from a choice.
    h.center.status = notes::AuthorizationStatus::denied;
    s.refresh();
    h.settle();
    EXPECT_FALSE(s.reminderEnabled());
    EXPECT_TRUE(s.reminderBlocked());
    EXPECT_EQ(h.defaults.get<bool>(PlanningService::reminderKey).value, false);
    EXPECT_TRUE(h.center.pendingRequests().empty());
    EXPECT_EQ(s.plannedCount(), 0);

    // Asking again while denied shows no prompt and stays blocked.
    h.run(s.setReminder(true));
    EXPECT_EQ(h.center.authorizationRequests, 0u);
    EXPECT_TRUE(s.reminderBlocked());
    // Switching off by choice also clears the blocked state.
    h.run(s.setReminder(false));
    EXPECT_FALSE(s.reminderBlocked());
    EXPECT_EQ(s.plannedCount(), 0);
}

TEST(PlanningPermissions, SettingReminderWhileDeniedRemovesTheRemembered) {
    Harness h(local(2025, 3, 10, 20));
    h.center.status = notes::AuthorizationStatus::denied;
    h.center.add({"brindlery.evening.2025-03-11", {}, std::nullopt});
    h.center.add({"brindlery.evening.2025-03-12", {}, std::nullopt});
    // Only the 11th is in the stored record. The 12th has the same kind of identifier but is not
    // recorded, so it stays: removal follows the record, not the prefix.
    h.defaults.set(PlanningService::scheduledKey,
                   platform::defaults::Dictionary{{"brindlery.evening.2025-03-11", 1.0}});
    auto& s = h.make();
    h.run(s.setReminder(true));
    EXPECT_TRUE(s.reminderBlocked());
    EXPECT_EQ(h.pendingIDs(), (std::vector<std::string>{"brindlery.evening.2025-03-12"}));
}

TEST(PlanningPermissions, RemindersOffWithNothingStoredNeverAsksTheCentre) {
    Harness h(local(2025, 3, 10, 20));
    h.loadWeek();
    auto& s = h.make();
    s.attach(*h.db, *h.weather);
    h.settle();
    // The rebuild does run and complete; it just has nothing to schedule or remove, so it makes no
    // call to the centre.
    EXPECT_EQ(s.completedRebuilds(), 1);
    EXPECT_EQ(h.center.calls, 0u);
    // A calendar change while reading is off asks for nothing either.
    h.calendar.change();
    // Checked without settling, so that work merely waiting to start would be seen as well.
    EXPECT_FALSE(s.working());
}

TEST(PlanningPermissions, CalendarWriteOnlyAsksAndARefusalBlocksReading) {
    Harness h(local(2025, 3, 10, 20));
    auto& s = h.make();
    s.attach(*h.db, *h.weather);
    h.calendar.setStatus(cal::AuthorizationStatus::writeOnly);
    h.calendar.answer = cal::AuthorizationStatus::denied;
    // The delayed answer keeps the prompt open long enough to try the other switch. The call
    // starts asking straight away, before the task is handed to run().
    h.calendar.delay = 1s;
    auto asking = s.setCalendar(true);
    EXPECT_TRUE(s.asking());
    // While the calendar prompt shows, the reminder switch is ignored.
    h.run(s.setReminder(true));
    EXPECT_FALSE(s.reminderEnabled());
    EXPECT_EQ(h.center.authorizationRequests, 0u);
    h.run(std::move(asking));
    EXPECT_EQ(h.calendar.requests, 1u);
    EXPECT_FALSE(s.calendarEnabled());
    EXPECT_TRUE(s.calendarBlocked());
    EXPECT_FALSE(s.asking());
    EXPECT_TRUE(s.suggestions().empty());
    EXPECT_EQ(h.defaults.get<bool>(PlanningService::calendarKey).value, false);
}

TEST(PlanningPermissions, LostCalendarAccessIsFoundAtTheNextRead) {
    Harness h(local(2025, 3, 10, 20));
    h.calendar.setStatus(cal::AuthorizationStatus::fullAccess);
    // The end of an all-day event is exclusive: 14 to 17 March covers the 14th, 15th and 16th.
    h.calendar.setEvents({event("Vacances", local(2025, 3, 14), local(2025, 3, 17), true)});
    auto& s = h.make();
    s.attach(*h.db, *h.weather);
    h.run(s.setCalendar(true));
    h.settle();
    EXPECT_EQ(s.suggestions(), (std::map<std::string, Occasion>{{"2025-03-14", Occasion::casual},
                                                               {"2025-03-15", Occasion::casual},
                                                               {"2025-03-16", Occasion::casual}}));
    // A library change does not read the calendar again; a calendar change does.
    const auto fetches = h.calendar.fetches();
    h.db->change([](model::LibraryData& d) { d.walkthrough = false; });
    h.settle();
    EXPECT_EQ(h.calendar.fetches(), fetches);
    // Changing the status announces nothing by itself; the change() that follows causes the read
    // that meets the refusal.
    h.calendar.setStatus(cal::AuthorizationStatus::denied);
    h.calendar.change();
    h.settle();
    EXPECT_FALSE(s.calendarEnabled());
    EXPECT_TRUE(s.calendarBlocked());
    EXPECT_TRUE(s.suggestions().empty());
}

TEST(PlanningPermissions, DayChangeRefreshesTheCalendar) {
    Harness h(local(2025, 3, 10, 20));
    h.calendar.setStatus(cal::AuthorizationStatus::fullAccess);
    auto& s = h.make();
    s.attach(*h.db, *h.weather);
    h.run(s.setCalendar(true));
    h.settle();
    const auto fetches = h.calendar.fetches();
    // The event comes from the runtime, with no change in library or calendar, and costs exactly
    // one read.
    h.rt.dayChange().trigger();
    h.settle();
    EXPECT_EQ(h.calendar.fetches(), fetches + 1);
}

// ---- Clock changes --------------------------------------------------------------------------------

TEST(PlanningEvenings, SkippedAndRepeatedReminderTimesAcrossClockChanges) {
    {
        // 02:30 does not exist on 30 March in Zurich: the reminder about the 31st fires at 03:00.
        Harness h(local(2025, 3, 28, 12));
        h.loadWeek();
        h.dress();
        // 150 minutes is 02:30, a time inside the hour that the clock change skips or repeats.
        h.defaults.set(PlanningService::minutesKey, std::int64_t{150});
        auto& s = h.make();
        s.attach(*h.db, *h.weather);
        h.run(s.setReminder(true));
        h.settle();
        auto pending = h.center.pendingRequests();
        ASSERT_FALSE(pending.empty());
        EXPECT_EQ(pending[0].identifier, "brindlery.evening.2025-03-30");  // the 29th's was due this morning
        auto trigger = std::get<notes::CalendarTrigger>(*pending[1].trigger);
        EXPECT_EQ(pending[1].identifier, "brindlery.evening.2025-03-31");
        EXPECT_EQ(trigger.dateComponents.day, 30);
        // The reminder moves to the first minute that exists after the gap, 03:00, and not to
        // 03:30.
        EXPECT_EQ(trigger.dateComponents.hour, 3);
        EXPECT_EQ(trigger.dateComponents.minute, 0);
    }
    {
        // 02:30 comes twice on 26 October: the first one counts.
        Harness h(local(2025, 10, 24, 12));
        h.loadWeek();
        h.dress();
        h.defaults.set(PlanningService::minutesKey, std::int64_t{150});
        auto& s = h.make();
        s.attach(*h.db, *h.weather);
        h.run(s.setReminder(true));
        h.settle();
        // The trigger's hour and minute would read 02:30 for either pass, so the stored instant is
        // compared instead. The second pass would come 3600 seconds later, at 01:30 UTC.
        auto history = *h.defaults.get<platform::defaults::Dictionary>(PlanningService::scheduledKey).value;
        const double fire = std::get<double>(history.at("brindlery.evening.2025-10-27"));
        EXPECT_EQ(fire, Date::fromUnix(1761438600).unixTime());  // 2025-10-26 00:30 UTC, still summer time
    }
}

}  // namespace
}  // namespace brindlery::planning
