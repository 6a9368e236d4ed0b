/*
 * Fetches calendar events on a serial queue and reduces them to one style per day. read checks
 * access, fetches the span from the first day to the end of the last, and passes the events to
 * styles, which collects styles by day and keeps the strongest. Queued jobs hold a pointer to this
 * object, so it must outlive them.
 */
#include "planning/agenda_styles.hpp"

#include <set>

#include "planning/planning_rules.hpp"
#include "platform/dates/calendar.hpp"

namespace brindlery::planning {

namespace cal = platform::calendar;
namespace dates = platform::dates;
using platform::runtime::Task;

AgendaStyles::AgendaStyles(platform::runtime::Runtime& rt, cal::CalendarStore& store)
    : store_(store), queue_(rt.pool(), platform::runtime::Priority::utility) {}

Task<bool> AgendaStyles::ask() { return store_.requestFullAccess(); }

Task<void> AgendaStyles::releaseStore() {
    // Queued like the reads, so the store is not released in the middle of one.
    return queue_.run([this] { store_.release(); });
}

Task<std::map<Date, Occasion>> AgendaStyles::read(std::vector<Date> days) {
    return queue_.run([this, days = std::move(days)]() -> std::map<Date, Occasion> {
        if (days.empty() || store_.authorizationStatus() != cal::AuthorizationStatus::fullAccess) return {};
        const auto zone = dates::deviceTimeZone();
        // The start of the day after the last one, so that the last day is covered whole.
        const auto end = dates::startOfDay(days.back(), 1, zone);
        if (!end) return {};
        return styles(store_.events(days.front(), *end), days, zone);
    });
}

std::map<Date, Occasion> AgendaStyles::styles(const std::vector<cal::Event>& events, const std::vector<Date>& days,
                                              const dates::TimeZone& zone) {
    std::map<Date, Occasion> out;
    if (days.empty()) return out;
    const auto rangeEnd = dates::startOfDay(days.back(), 1, zone);
    if (!rangeEnd) return out;
    const Date first = days.front();
    std::map<Date, std::set<Occasion>> found;
    for (const auto& e : events) {
        if (e.status == cal::EventStatus::cancelled) continue;
        const bool declined = std::any_of(e.attendees.begin(), e.attendees.end(), [](const auto& a) {
            return a.isCurrentUser && a.status == cal::ParticipantStatus::declined;
        });
        if (declined || !e.startDate || !e.endDate || !e.title) continue;
        const auto style = PlanningRules::eventStyle(*e.title);
        if (!style) continue;
        if (e.isAllDay) {
            const auto startDay = dates::startOfDay(*e.startDate, zone);
            if (!startDay) continue;
            for (Date d : days) {
                // The end is exclusive: an all-day event from the 3rd that ends at the start of
                // the 5th marks the 3rd and the 4th.
                if (*startDay <= d && d < *e.endDate) found[d].insert(*style);
            }
        } else if (first <= *e.startDate && *e.startDate < *rangeEnd) {
            // A timed event counts only on the day it starts, so one from 22:00 to 02:00 leaves
            // the next day unmarked.
            if (auto day = dates::startOfDay(*e.startDate, zone)) found[*day].insert(*style);
        }
    }
    for (const auto& [day, set] : found) {
        if (auto s = PlanningRules::strongest(set)) out.emplace(day, *s);
    }
    return out;
}

}  // namespace brindlery::planning
