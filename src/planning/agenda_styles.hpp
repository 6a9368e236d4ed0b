#pragma once
// The calendar reader: turns the events of a list of days into one suggested style per day.
//
// An actor: every use of the calendar store runs on its own serial queue, one job at a time.
// Access rights are never cached; each read asks the store for the current status.

#include <map>
#include <vector>

#include "model/garment.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/dates/time_zone.hpp"
#include "platform/runtime/runtime.hpp"

namespace brindlery::planning {

using model::Date;
using model::Occasion;

class AgendaStyles {
public:
    AgendaStyles(platform::runtime::Runtime& rt, platform::calendar::CalendarStore& store);
    AgendaStyles(const AgendaStyles&) = delete;
    AgendaStyles& operator=(const AgendaStyles&) = delete;

    // Asks for full access to the events (main thread); the store's error is passed on unchanged.
    platform::runtime::Task<bool> ask();
    // Lets go of what the store holds; the next read opens it again.
    platform::runtime::Task<void> releaseStore();
    // The strongest style of each listed day (start-of-day dates, ascending); days without one are
    // absent. Empty without full access or without days, and then nothing is fetched.
    platform::runtime::Task<std::map<Date, Occasion>> read(std::vector<Date> days);

    // The reduction of fetched events to styles per listed day, in `zone`.
    static std::map<Date, Occasion> styles(const std::vector<platform::calendar::Event>& events,
                                           const std::vector<Date>& days, const platform::dates::TimeZone& zone);

private:
    platform::calendar::CalendarStore& store_;
    platform::runtime::SerialQueue queue_;
};

}  // namespace brindlery::planning
