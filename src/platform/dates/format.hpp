#pragma once
// Writing dates as text by Unicode date-format patterns (UTS #35) and skeletons, and reading
// "yyyy-MM-dd" day texts back.
//
// Formatting never fails and is safe from any thread. Formatters are kept per thread, keyed by
// pattern, zone and locale; a kept formatter writes exactly what a freshly made one would.

#include <optional>
#include <string>
#include <string_view>

#include <unicode/locid.h>

#include "platform/dates/date.hpp"
#include "platform/dates/time_zone.hpp"

namespace brindlery::platform::dates {

// French as written in Switzerland ("fr_CH"), made once on first use.
const icu::Locale& frenchSwiss();

// The date written by `pattern` in `zone`. ASCII letters are pattern fields ("yyyy", "MM", "MMM",
// "d", "EEEE", "HH", "mm", "ss"…), text between single quotes is literal, and every other
// character, "à" included, is copied unchanged. A pattern ICU refuses (an undefined ASCII letter
// field) gives an empty text.
std::string formatPattern(Date date, std::string_view pattern, const TimeZone& zone,
                          const icu::Locale& locale = frenchSwiss());

// The locale's best pattern for a skeleton ("dMMMjmm": day, abbreviated month, the locale's hour, minutes).
std::string bestPattern(std::string_view skeleton, const icu::Locale& locale = frenchSwiss());
std::string formatSkeleton(Date date, std::string_view skeleton, const TimeZone& zone,
                           const icu::Locale& locale = frenchSwiss());

// The start, in `zone`, of the day written exactly as "yyyy-MM-dd" (four-digit year from 0001,
// two-digit month and day of a date that exists). nullopt for any other text.
std::optional<Date> parseDayKey(std::string_view text, const TimeZone& zone);

}  // namespace brindlery::platform::dates
