#pragma once
// The shared helpers for talking about days: the interface's locale, dates written by a pattern,
// and the start of a day some days away. Everything that belongs to a day (its style, manual
// weather, wish, journal group) is keyed by its day key "yyyy-MM-dd" in the device's current zone.
// All three are safe from any thread.

#include <string>
#include <string_view>

#include <unicode/locid.h>

#include "platform/dates/date.hpp"

namespace brindlery::model {

using platform::dates::Date;

// The interface's locale, "fr_CH"; made once on first use and never changed.
const icu::Locale& fr();

// The date written by a Unicode date-format pattern in `fr`, in the device's current time zone.
// Never fails.
std::string shortDate(Date date, std::string_view format);

// The start of the local day holding `date`, moved by `days` calendar days (negative goes back),
// in the device's current zone. When the calendar cannot give that day, `date` itself.
Date shifted(Date date, int days);

// The day key of a date: shortDate(date, "yyyy-MM-dd").
std::string dayKey(Date date);

}  // namespace brindlery::model
