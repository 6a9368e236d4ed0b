/*
 * Answers local-day questions by loading a moment or a set of fields into an ICU calendar and
 * reading back what it resolves. The functions share one calendar per thread, so anything needed
 * from it must be read before the next operation resets it. Day arithmetic goes through the local
 * Julian day number: find the day, add the offset, then resolve the new day with a wall-clock
 * time. Results that ICU refuses or that leave the supported range become nullopt.
 */
#include "platform/dates/calendar.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include <unicode/gregocal.h>

#include "platform/dates/icu_access.hpp"

namespace brindlery::platform::dates {

namespace detail {

// Returns the thread's calendar set to the given zone. The reference points at shared state: a
// later call on the same thread with another zone changes the same object, and fields left by
// earlier work remain until cleared.
icu::Calendar& calendar(const TimeZone& zone) {
    struct Cached {
        // Holding the zone keeps its address from being reused, so comparing pointers is enough to
        // detect a change of zone.
        std::shared_ptr<const TimeZone::Impl> zone;
        std::unique_ptr<icu::Calendar> calendar;
    };
    thread_local Cached cached;
    const auto& impl = TimeZoneAccess::impl(zone);
    if (!cached.calendar) {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::GregorianCalendar>(*impl->zone, icu::Locale("fr_CH"), status);
        if (U_FAILURE(status)) throw std::runtime_error("ICU Gregorian calendar unavailable");
        // Leniency is what lets out-of-range fields roll over in makeDate instead of failing.
        made->setLenient(true);
        made->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
        made->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        cached.calendar = std::move(made);
        cached.zone = impl;
    } else if (cached.zone != impl) {
        // Changing the zone keeps the calendar and its options, which avoids building a new one.
        cached.calendar->setTimeZone(*impl->zone);
        cached.zone = impl;
    }
    return *cached.calendar;
}

}  // namespace detail

namespace {

// Field values past these bounds are refused before ICU sees them: its arithmetic on fields is
// 32-bit and would wrap silently.
constexpr int64_t maxYear = 5'000'000;
constexpr int64_t maxFieldMagnitude = 100'000'000;
// Stays below the 32-bit limit of 2,147,483,647, so the cast in atJulianDay cannot overflow.
constexpr int64_t maxJulianDay = 2'000'000'000;

// Fields set on the calendar are resolved here, by getTime, so this is where an impossible
// combination shows up as an error.
std::optional<Date> checkedTime(icu::Calendar& cal) {
    UErrorCode status = U_ZERO_ERROR;
    const double ms = cal.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    const Date result = detail::fromIcuMillis(ms);
    if (!detail::inIcuRange(result)) return std::nullopt;
    return result;
}

// The local Julian day of `date`, or nullopt when the date is outside the calendar.
std::optional<int32_t> localJulianDay(icu::Calendar& cal, Date date) {
    if (!detail::inIcuRange(date)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Leaves the calendar positioned on the date; addingDays relies on that to read the time of
    // day.
    cal.setTime(detail::icuMillis(date), status);
    const int32_t day = cal.get(UCAL_JULIAN_DAY, status);
    if (U_FAILURE(status)) return std::nullopt;
    return day;
}

// Resolves a day number and wall-clock time to a moment. The day is 64-bit so that adding an int
// offset cannot overflow before the bound is checked.
std::optional<Date> atJulianDay(icu::Calendar& cal, int64_t day, int hour, int minute, int second, int millisecond) {
    if (std::llabs(day) > maxJulianDay) return std::nullopt;
    // Drops the fields of the previous moment, which could otherwise compete with the Julian day
    // when ICU resolves the date.
    cal.clear();
    cal.set(UCAL_JULIAN_DAY, static_cast<int32_t>(day));
    cal.set(UCAL_HOUR_OF_DAY, hour);
    cal.set(UCAL_MINUTE, minute);
    cal.set(UCAL_SECOND, second);
    cal.set(UCAL_MILLISECOND, millisecond);
    return checkedTime(cal);
}

}  // namespace

DateComponents components(Date date, const TimeZone& zone) {
    icu::Calendar& cal = detail::calendar(zone);
    // ICU calls do nothing once the status holds a failure, so one check after the last read
    // covers them all.
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(detail::icuMillis(date), status);
    DateComponents c;
    c.year = cal.get(UCAL_EXTENDED_YEAR, status);
    // ICU counts months from 0, so January is 0 there and 1 here; makeDate subtracts the 1 again.
    c.month = cal.get(UCAL_MONTH, status) + 1;
    c.day = cal.get(UCAL_DATE, status);
    c.hour = cal.get(UCAL_HOUR_OF_DAY, status);
    c.minute = cal.get(UCAL_MINUTE, status);
    c.second = cal.get(UCAL_SECOND, status);
    c.weekday = cal.get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status)) return DateComponents{};
    return c;
}

std::optional<Date> makeDate(const DateComponents& f, const TimeZone& zone) {
    if (std::llabs(f.year) > maxYear) return std::nullopt;
    // The weekday is left out because it is never passed to ICU.
    for (const int field : {f.month, f.day, f.hour, f.minute, f.second}) {
        if (std::llabs(field) > maxFieldMagnitude) return std::nullopt;
    }
    icu::Calendar& cal = detail::calendar(zone);
    cal.clear();
    cal.set(UCAL_EXTENDED_YEAR, f.year);
    cal.set(UCAL_MONTH, f.month - 1);
    cal.set(UCAL_DATE, f.day);
    cal.set(UCAL_HOUR_OF_DAY, f.hour);
    cal.set(UCAL_MINUTE, f.minute);
    cal.set(UCAL_SECOND, f.second);
    cal.set(UCAL_MILLISECOND, 0);
    return checkedTime(cal);
}

std::optional<Date> startOfDay(Date date, const TimeZone& zone) { return startOfDay(date, 0, zone); }

std::optional<Date> startOfDay(Date date, int days, const TimeZone& zone) {
    icu::Calendar& cal = detail::calendar(zone);
    const auto day = localJulianDay(cal, date);
    if (!day) return std::nullopt;
    // Set the target day directly rather than adding hours: the start of each day is found afresh,
    // so a shorter or longer day in between cannot shift it.
    return atJulianDay(cal, int64_t{*day} + days, 0, 0, 0, 0);
}

std::optional<Date> addingDays(Date date, int days, const TimeZone& zone) {
    icu::Calendar& cal = detail::calendar(zone);
    const auto day = localJulianDay(cal, date);
    if (!day) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // These must be read before atJulianDay, which clears the calendar.
    const int hour = cal.get(UCAL_HOUR_OF_DAY, status);
    const int minute = cal.get(UCAL_MINUTE, status);
    const int second = cal.get(UCAL_SECOND, status);
    const int millisecond = cal.get(UCAL_MILLISECOND, status);
    if (U_FAILURE(status)) return std::nullopt;
    auto result = atJulianDay(cal, int64_t{*day} + days, hour, minute, second, millisecond);
    if (!result) return std::nullopt;
    // The calendar keeps whole milliseconds; carry the rest over unchanged.
    const double ms = detail::icuMillis(date);
    // If the date lies at 1000.25 ms, the calendar result lacks the 0.25 ms, and 0.00025 s is
    // added back.
    return result->addingSeconds((ms - std::floor(ms)) / 1000.0);
}

// Compares local day numbers, not elapsed time: 23:59 and 00:01 two minutes later are different
// days.
bool isSameDay(Date a, Date b, const TimeZone& zone) { return julianDay(a, zone) == julianDay(b, zone); }

int julianDay(Date date, const TimeZone& zone) {
    icu::Calendar& cal = detail::calendar(zone);
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(detail::icuMillis(date), status);
    return cal.get(UCAL_JULIAN_DAY, status);
}

}  // namespace brindlery::platform::dates
