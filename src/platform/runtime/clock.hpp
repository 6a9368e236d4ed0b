#pragma once
// Clocks. Durations are measured on a monotonic clock (`now()`); the wall clock (`wallNow()`) gives
// dates. Timers fire their callback on the main queue at their deadline or later. The real clock
// uses Asio timers on the main queue; the virtual clock only moves when the test moves it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/runtime/main_queue.hpp"

namespace brindlery::platform::runtime {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    virtual WallTime wallNow() const = 0;
    // Thread-safe. `fire` runs on the main thread; it is dropped if the clock goes first.
    virtual void schedule(TimePoint deadline, std::function<void()> fire) = 0;
    // Drops every pending timer; returns how many were dropped.
    virtual std::size_t dropPending() = 0;
};

class RealClock final : public Clock {
public:
    explicit RealClock(MainQueue& main);
    ~RealClock() override;

    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    WallTime wallNow() const override { return std::chrono::system_clock::now(); }
    void schedule(TimePoint deadline, std::function<void()> fire) override;
    std::size_t dropPending() override;

private:
    struct Core;
    MainQueue& main_;
    std::shared_ptr<Core> core_;
};

class VirtualClock final : public Clock {
public:
    // Starts at an arbitrary monotonic origin and at `wallStart` on the wall clock.
    explicit VirtualClock(WallTime wallStart);

    TimePoint now() const override;
    WallTime wallNow() const override;
    void schedule(TimePoint deadline, std::function<void()> fire) override;
    std::size_t dropPending() override;

    // Fires the earliest timer due at or before `limit`, first moving the clock to its deadline.
    // Returns false when none is due. Equal deadlines fire in the order they were scheduled.
    bool fireNext(TimePoint limit);
    // Moves the clock forward to `t` without firing anything (never backwards).
    void moveTo(TimePoint t);
    // A jump of the wall clock alone, as when the user changes the system time.
    void setWallTime(WallTime t);
    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    TimePoint now_;
    WallTime wallAtNow_;
    std::multimap<TimePoint, std::function<void()>> timers_;
};

}  // namespace brindlery::platform::runtime
