#pragma once
// The Gregorian calendar of a time zone: local days, their start, day arithmetic, components.
//
// Every function takes the zone explicitly; callers that mean "the device's current zone" pass
// deviceTimeZone(). Safe from any thread (each thread keeps its own calendar object).
//
// The calendar is ICU's Gregorian one, which is Julian before 15 October 1582, as the platform's.
// Moments beyond the calendar's range (about five million years either way) count as its ends and
// NaN as the reference moment, so that stray stored values never bring down a caller.

#include <optional>

#include "platform/dates/date.hpp"
#include "platform/dates/time_zone.hpp"

namespace brindlery::platform::dates {

struct DateComponents {
    int year{};     // 2025; before year 1 the astronomical numbering (0 = 1 BC)
    int month{};    // 1 to 12
    int day{};      // 1 to 31
    int hour{};     // 0 to 23
    int minute{};
    int second{};
    int weekday{};  // 1 = Sunday … 7 = Saturday; ignored by makeDate

    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

DateComponents components(Date date, const TimeZone& zone);

// The moment of a local wall-clock time. Fields out of range roll over (day 32 is the next month's
// first, hour 24 the next day's midnight); a wall time skipped by a clock change gives the first
// moment after the change, a repeated one its first occurrence. nullopt beyond the calendar's range.
std::optional<Date> makeDate(const DateComponents& fields, const TimeZone& zone);

// The first moment of the local day holding `date`: midnight, or the end of the clock change when
// one skips midnight. nullopt when the calendar cannot produce it (non-finite or out-of-range date).
std::optional<Date> startOfDay(Date date, const TimeZone& zone);
// The first moment of the local day `days` days after the one holding `date` (negative goes back),
// however many hours lie in between.
std::optional<Date> startOfDay(Date date, int days, const TimeZone& zone);
// The same wall-clock time `days` calendar days later (so 23 or 25 hours across a clock change).
std::optional<Date> addingDays(Date date, int days, const TimeZone& zone);

bool isSameDay(Date a, Date b, const TimeZone& zone);
// The Julian day number of the local day holding `date` (a running count of days).
int julianDay(Date date, const TimeZone& zone);

}  // namespace brindlery::platform::dates
