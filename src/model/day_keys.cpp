/*
 * Writes dates as text and moves them by calendar days, both in the device's time zone, so that a
 * shifted day and its key agree.
 */
#include "model/day_keys.hpp"

#include "platform/dates/calendar.hpp"
#include "platform/dates/format.hpp"
#include "platform/dates/time_zone.hpp"

namespace brindlery::model {

namespace dates = platform::dates;

const icu::Locale& fr() { return dates::frenchSwiss(); }

std::string shortDate(Date date, std::string_view format) {
    return dates::formatPattern(date, format, dates::deviceTimeZone(), fr());
}

Date shifted(Date date, int days) {
    return dates::startOfDay(date, days, dates::deviceTimeZone()).value_or(date);
}

// Year first and zero-padded, so four-digit-year keys sort as text in date order.
std::string dayKey(Date date) { return shortDate(date, "yyyy-MM-dd"); }

}  // namespace brindlery::model
