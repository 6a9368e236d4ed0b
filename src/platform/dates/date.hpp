#pragma once
// A moment in time, as the stored records keep it: seconds since 2001-01-01 00:00:00 UTC.
//
// The value is a plain double so that a Date written as a JSON number and read back is the very
// same value (records compare stored moments exactly). No calendar or zone is involved here; see
// calendar.hpp for local days.

#include <chrono>
#include <compare>
#include <functional>

namespace brindlery::platform::dates {

struct Date {
    double seconds{};  // since the reference moment 2001-01-01 00:00:00 UTC

    // Seconds between the Unix epoch and the reference moment.
    static constexpr double unixOffset = 978307200.0;

    // The current moment from the clock hook (the system clock unless a hook is set).
    static Date now();

    static constexpr Date fromUnix(double unixSeconds) { return Date{unixSeconds - unixOffset}; }
    constexpr double unixTime() const { return seconds + unixOffset; }

    static Date fromTimePoint(std::chrono::system_clock::time_point point);
    // Moments beyond the clock's range saturate at its ends; a NaN gives the Unix epoch.
    std::chrono::system_clock::time_point timePoint() const;

    constexpr Date addingSeconds(double delta) const { return Date{seconds + delta}; }
    // Seconds from `other` to this moment.
    constexpr double since(Date other) const { return seconds - other.seconds; }

    friend constexpr bool operator==(const Date&, const Date&) = default;
    friend constexpr auto operator<=>(const Date&, const Date&) = default;
};

// The clock behind Date::now(). An empty function restores the system clock. Process-wide and
// safe to change from any thread; tests set it to pin "now".
using ClockHook = std::function<Date()>;
void setClockHook(ClockHook hook);

// Sets the clock hook for a scope and restores the previous one afterwards.
class ScopedClockHook {
public:
    explicit ScopedClockHook(ClockHook hook);
    ~ScopedClockHook();
    ScopedClockHook(const ScopedClockHook&) = delete;
    ScopedClockHook& operator=(const ScopedClockHook&) = delete;

private:
    ClockHook previous_;
};

}  // namespace brindlery::platform::dates
