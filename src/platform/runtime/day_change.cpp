/*
 * Works out the next local midnight and signals subscribers when that value changes. The first
 * subscription in watch mode opens and arms a timerfd; each wake then reads it, recomputes the
 * midnight, arms it again and delivers if the deadline differs from the armed one. A manual
 * trigger skips the timer and posts a delivery to the main queue. The state sits in a shared core,
 * which pending waits, posted jobs and subscriptions hold only weakly.
 */
#include "platform/runtime/day_change.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

#include <asio/posix/stream_descriptor.hpp>
#include <fmt/core.h>

#include "platform/base/error.hpp"
#include "platform/runtime/runtime_issue.hpp"

namespace brindlery::platform::runtime {

WallTime nextLocalMidnight(WallTime now) {
    auto seconds = std::chrono::floor<std::chrono::seconds>(now);
    std::time_t t = std::chrono::system_clock::to_time_t(WallTime(seconds));
    std::tm local{};
    if (!localtime_r(&t, &local)) return now + std::chrono::hours(24);
    // mktime() normalises the overflow: 31 January becomes 32 January, which it reads as 1
    // February.
    local.tm_mday += 1;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;  // let the zone decide across a daylight saving change
    std::time_t midnight = std::mktime(&local);
    if (midnight == static_cast<std::time_t>(-1)) return now + std::chrono::hours(24);
    return std::chrono::system_clock::from_time_t(midnight);
}

struct DayChange::Core : std::enable_shared_from_this<Core> {
    Core(MainQueue& main, NextMidnight next, bool watch)
        : main(main), next(std::move(next)), watch(watch), descriptor(main.context()) {}

    ~Core() {
        asio::error_code ignored;
        descriptor.close(ignored);
    }

    MainQueue& main;
    NextMidnight next;
    bool watch;
    asio::posix::stream_descriptor descriptor;
    WallTime armed{};
    std::uint64_t nextId = 1;
    // Callbacks are held by shared pointer so that the copy made in deliver() keeps one alive
    // while it runs, even if it cancels its own subscription.
    std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> callbacks;

    void deliver() {
        auto copy = callbacks;
        for (auto& [id, cb] : copy)
            if (callbacks.count(id)) (*cb)();
    }

    WallTime nextAfter(WallTime now) {
        auto t = next(now);
        // A midnight that is not ahead would wake us in a loop.
        if (t <= now) t = now + std::chrono::seconds(1);
        return t;
    }

    void start() {
        int fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd < 0) throw Error<RuntimeIssue>(RuntimeIssue::dayWatchUnavailable, std::strerror(errno));
        descriptor.assign(fd);
        try {
            arm(nextAfter(std::chrono::system_clock::now()));
        } catch (...) {
            asio::error_code ignored;
            // Closing makes is_open() false again, so the next subscribe() tries the whole setup
            // anew instead of taking the watch as running.
            descriptor.close(ignored);
            throw;
        }
        wait();
    }

    void arm(WallTime deadline) {
        // The deadline is split into whole seconds and a remainder: 1.5 s after the epoch gives
        // tv_sec 1 and tv_nsec 500,000,000. The interval stays zero, so the timer expires once and
        // has to be armed again after each wake.
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<std::time_t>(ns / 1'000'000'000);
        spec.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        if (timerfd_settime(descriptor.native_handle(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec,
                            nullptr) != 0)
            throw Error<RuntimeIssue>(RuntimeIssue::dayWatchUnavailable, std::strerror(errno));
        armed = deadline;
    }

    void wait() {
        descriptor.async_wait(asio::posix::descriptor_base::wait_read,
                              [weak = weak_from_this()](const asio::error_code& ec) {
                                  // The locked pointer also keeps the core alive until wake()
                                  // returns, should a callback destroy the DayChange.
                                  auto self = weak.lock();
                                  if (ec || !self) return;
                                  self->wake();
                              });
    }

    void wake() {
        std::uint64_t expirations = 0;
        // Reading consumes the expiry; without it the descriptor would stay readable and the next
        // wait would end at once.
        auto n = ::read(descriptor.native_handle(), &expirations, sizeof expirations);
        if (n < 0 && errno != ECANCELED && errno != EAGAIN) {
            fmt::print(stderr, "brindlery : {}{}\n", message(RuntimeIssue::dayWatchUnavailable),
                       std::strerror(errno));
            return;
        }
        // ECANCELED: the system time was set; EAGAIN: woken for nothing. Either way, look again.
        auto deadline = nextAfter(std::chrono::system_clock::now());
        // If 7 January 00:00 was armed and is reached, the next midnight is 8 January, so the day
        // changed. If the clock is set from 10:00 to 15:00 on 6 January, the result is still 7
        // January and nothing is sent.
        bool changed = deadline != armed;
        try {
            arm(deadline);
        } catch (const std::exception& e) {
            fmt::print(stderr, "brindlery : {}\n", e.what());
            if (changed) deliver();
            return;
        }
        // The next wait is in place before the callbacks run, so it does not depend on how they
        // end.
        wait();
        if (changed) deliver();
    }
};

DayChange::DayChange(MainQueue& main, NextMidnight nextMidnight, bool watch)
    : core_(std::make_shared<Core>(main, nextMidnight ? std::move(nextMidnight) : NextMidnight(nextLocalMidnight),
                                   watch)) {}

DayChange::~DayChange() = default;

Subscription DayChange::subscribe(std::function<void()> callback) {
    // Started before the callback is stored: if start() throws, no subscriber is left behind.
    if (core_->watch && !core_->descriptor.is_open()) core_->start();
    auto id = core_->nextId++;
    core_->callbacks.emplace(id, std::make_shared<std::function<void()>>(std::move(callback)));
    return Subscription([weak = std::weak_ptr<Core>(core_), id] {
        if (auto core = weak.lock()) core->callbacks.erase(id);
    });
}

void DayChange::trigger() {
    core_->main.post([weak = std::weak_ptr<Core>(core_)] {
        if (auto core = weak.lock()) core->deliver();
    });
}

bool DayChange::watching() const { return core_->descriptor.is_open(); }

}  // namespace brindlery::platform::runtime
