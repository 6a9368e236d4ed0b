/*
 * Converts between Date's seconds and the system clock's time points, and supplies the current
 * moment through a replaceable hook. Setting, scoping and restoring the hook all go through one
 * exchange under a mutex, which now() also takes to read it.
 */
#include "platform/dates/date.hpp"

#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

namespace brindlery::platform::dates {

namespace {

std::mutex clockMutex;
// Access must hold clockMutex. The static is built on first use, so calls during program start-up
// find it constructed.
ClockHook& clockHook() {
    static ClockHook hook;
    return hook;
}

ClockHook exchangeHook(ClockHook hook) {
    std::lock_guard lock(clockMutex);
    return std::exchange(clockHook(), std::move(hook));
}

}  // namespace

Date Date::fromTimePoint(std::chrono::system_clock::time_point point) {
    // Whole seconds and the remainder apart, so that the sub-second part keeps its precision.
    using namespace std::chrono;
    const auto sinceEpoch = point.time_since_epoch();
    // Floor keeps the remainder non-negative before the epoch too: -1.25 s splits into -2 and
    // 0.75.
    const auto whole = floor<std::chrono::seconds>(sinceEpoch);
    const double fraction = duration<double>(sinceEpoch - whole).count();
    return Date{(static_cast<double>(whole.count()) - unixOffset) + fraction};
}

std::chrono::system_clock::time_point Date::timePoint() const {
    using namespace std::chrono;
    using Duration = system_clock::duration;
    const double unix = unixTime();
    if (std::isnan(unix)) return system_clock::time_point{};
    const double ticks = std::round(unix * (static_cast<double>(Duration::period::den) / Duration::period::num));
    // The doubles nearest the integer limits are outside the range once rounded; stay strictly inside.
    constexpr double top = static_cast<double>(std::numeric_limits<Duration::rep>::max());
    // Casting a double outside the integer's range is undefined behaviour, so both ends are
    // handled before the cast.
    if (ticks >= top) return system_clock::time_point::max();
    if (ticks <= -top) return system_clock::time_point::min();
    return system_clock::time_point{Duration{static_cast<Duration::rep>(ticks)}};
}

Date Date::now() {
    ClockHook hook;
    {
        std::lock_guard lock(clockMutex);
        // The hook is copied under the lock and called after its release, so a hook that itself
        // calls now() or sets the clock does not deadlock.
        hook = clockHook();
    }
    if (hook) return hook();
    return fromTimePoint(std::chrono::system_clock::now());
}

void setClockHook(ClockHook hook) { exchangeHook(std::move(hook)); }

// Nested scopes must end in reverse order, since each restores the hook it replaced.
ScopedClockHook::ScopedClockHook(ClockHook hook) : previous_(exchangeHook(std::move(hook))) {}
ScopedClockHook::~ScopedClockHook() { exchangeHook(std::move(previous_)); }

}  // namespace brindlery::platform::dates
