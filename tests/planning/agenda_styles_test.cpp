/*
 * Checks how calendar events are reduced to at most one occasion per day, and when the calendar is
 * consulted at all. The first test calls the pure reduction AgendaStyles::styles on hand-made
 * events. The second goes through AgendaStyles::read on the harness, where the fake store counts
 * fetches and the task finishes only once the manual runtime is run.
 */
#include <gtest/gtest.h>

#include "planning/agenda_styles.hpp"
#include "planning_harness.hpp"

namespace brindlery::planning {
namespace {

namespace cal = platform::calendar;
using testing::local;
using testing::zurich;

cal::Event timed(std::string title, Date start, double hours = 1) {
    cal::Event e;
    e.title = std::move(title);
    e.startDate = start;
    e.endDate = start.addingSeconds(hours * 3600);
    return e;
}

std::vector<Date> week() {
    std::vector<Date> days;
    for (int d = 10; d <= 16; ++d) days.push_back(local(2025, 3, d));  // Monday to Sunday
    return days;
}

TEST(AgendaStylesReduce, StrongestPerDaySkippingWhatDoesNotCount) {
    platform::dates::ScopedDeviceTimeZone zone(zurich());
    auto cancelled = timed("Gala", local(2025, 3, 13, 19));
    cancelled.status = cal::EventStatus::cancelled;
    auto declined = timed("Mariage", local(2025, 3, 14, 15));
    // The true flag is what separates this decline from the next one: Mariage is dropped, while
    // Cocktail, declined under false, still gives 12 March its smart style.
    declined.attendees = {{"me@example.ch", true, cal::ParticipantStatus::declined}};
    auto declinedByOther = timed("Cocktail", local(2025, 3, 12, 18));
    declinedByOther.attendees = {{"ami@example.ch", false, cal::ParticipantStatus::declined}};
    auto untitled = timed("x", local(2025, 3, 13, 8));
    untitled.title.reset();
    cal::Event holiday;
    holiday.title = "Vacances";
    holiday.isAllDay = true;
    holiday.startDate = local(2025, 3, 14);
    // The end is exclusive: midnight on the 17th makes the holiday cover the 14th, 15th and 16th.
    holiday.endDate = local(2025, 3, 17);
    const std::vector<cal::Event> events{
        timed("Réunion client", local(2025, 3, 11, 10)), timed("Padel", local(2025, 3, 11, 19)),
        timed("Soirée tennis", local(2025, 3, 9, 22), 4),  // begins the evening before the first day
        cancelled, declined, declinedByOther, untitled, holiday,
        timed("Randonnée", local(2025, 3, 17, 9)),  // after the last day
    };
    const auto styles = AgendaStyles::styles(events, week(), zurich());
    // On the 11th office beats the sport of Padel. The 13th is absent because its events are
    // cancelled or untitled, and the 10th because a timed event counts on its starting day only,
    // even when it runs until 02:00.
    EXPECT_EQ(styles, (std::map<Date, Occasion>{{local(2025, 3, 11), Occasion::office},
                                               {local(2025, 3, 12), Occasion::smart},
                                               {local(2025, 3, 14), Occasion::casual},
                                               {local(2025, 3, 15), Occasion::casual},
                                               {local(2025, 3, 16), Occasion::casual}}));
}

TEST(AgendaStylesRead, NoFullAccessOrNoDaysFetchesNothing) {
    testing::Harness h(local(2025, 3, 10, 9));
    AgendaStyles agenda(h.rt, h.calendar);
    h.calendar.setEvents({timed("Yoga", local(2025, 3, 10, 12))});
    auto read = [&](std::vector<Date> days) {
        auto task = agenda.read(std::move(days));
        // The read is asynchronous, so the runtime has to be drained before the result is taken.
        h.rt.runUntilIdle();
        return task.result();
    };
    h.calendar.setStatus(cal::AuthorizationStatus::writeOnly);
    EXPECT_TRUE(read(week()).empty());
    h.calendar.setStatus(cal::AuthorizationStatus::fullAccess);
    EXPECT_TRUE(read({}).empty());
    EXPECT_EQ(h.calendar.fetches(), 0u);
    // The same event was there all along, so the empty answers above came from the access status
    // and the empty day list. One fetch serves all seven days.
    EXPECT_EQ(read(week()), (std::map<Date, Occasion>{{local(2025, 3, 10), Occasion::sport}}));
    EXPECT_EQ(h.calendar.fetches(), 1u);
}

}  // namespace
}  // namespace brindlery::planning
