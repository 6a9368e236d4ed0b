#pragma once
// The calendar-day change: a signal on the main queue when the local day changes.
//
// While watching, a timerfd on CLOCK_REALTIME is armed at the next local midnight, with
// TFD_TIMER_CANCEL_ON_SET so that a change of the system time wakes it too. On each wake the next
// midnight is computed again: the signal is sent only if it differs from the one armed, so a clock
// adjustment within the same day stays quiet, while a jump over midnight, either way, is a change.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/runtime/clock.hpp"
#include "platform/runtime/main_queue.hpp"
#include "platform/runtime/subscription.hpp"

namespace brindlery::platform::runtime {

// The first local midnight strictly after `now`, in the device time zone.
using NextMidnight = std::function<WallTime(WallTime now)>;

// The default: the C library's local time (the TZ in effect), which follows daylight saving time.
WallTime nextLocalMidnight(WallTime now);

class DayChange {
public:
    // `watch`: arm the real timer at the first subscription; without it only `trigger()` sends.
    DayChange(MainQueue& main, NextMidnight nextMidnight, bool watch);
    ~DayChange();
    DayChange(const DayChange&) = delete;
    DayChange& operator=(const DayChange&) = delete;

    // Main thread only. Throws `Error<RuntimeIssue>` if the timer cannot be set up.
    [[nodiscard]] Subscription subscribe(std::function<void()> callback);
    // Sends the signal on the main queue, as a real day change would.
    void trigger();
    bool watching() const;

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace brindlery::platform::runtime
