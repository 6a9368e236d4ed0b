#pragma once
// Inside the dates layer only: the ICU objects behind our handles, and conversions to ICU's terms.

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include <unicode/calendar.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/dates/date.hpp"
#include "platform/dates/time_zone.hpp"

namespace brindlery::platform::dates {

struct TimeZone::Impl {
    std::unique_ptr<const icu::TimeZone> zone;
    std::string identifier;
};

struct TimeZoneAccess {
    static const icu::TimeZone& icu(const TimeZone& zone) { return *zone.impl_->zone; }
    // Shared ownership of the implementation, used as an identity in per-thread caches.
    static const std::shared_ptr<const TimeZone::Impl>& impl(const TimeZone& zone) { return zone.impl_; }
};

namespace detail {

// ICU's calendars work between these milliseconds from the Unix epoch.
inline constexpr double maxIcuMillis = 183882168921600000.0;

inline bool inIcuRange(Date date) {
    const double ms = (date.seconds + Date::unixOffset) * 1000.0;
    return std::isfinite(ms) && std::fabs(ms) <= maxIcuMillis;
}

// Milliseconds since the Unix epoch, clamped to ICU's range; NaN counts as the reference moment.
inline double icuMillis(Date date) {
    if (std::isnan(date.seconds)) return Date::unixOffset * 1000.0;
    const double ms = (date.seconds + Date::unixOffset) * 1000.0;
    return std::fmax(-maxIcuMillis, std::fmin(maxIcuMillis, ms));
}

inline Date fromIcuMillis(double ms) { return Date{ms / 1000.0 - Date::unixOffset}; }

inline icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// This thread's Gregorian calendar set to `zone`: lenient, skipped wall times moved to the next
// valid moment, repeated ones taken at their first occurrence. Its time is unspecified on return.
icu::Calendar& calendar(const TimeZone& zone);

}  // namespace detail

}  // namespace brindlery::platform::dates
