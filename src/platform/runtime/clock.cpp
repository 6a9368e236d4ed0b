/*
 * Runs callbacks at deadlines, either through Asio timers or on a time that moves only on request.
 * The real clock keeps its entries in a shared core that posted jobs and timer handlers reach
 * through weak pointers, so both do nothing once the clock is gone. The virtual clock keeps a
 * sorted multimap under a mutex, and fireNext() takes callbacks from it one by one.
 */
#include "platform/runtime/clock.hpp"

#include <utility>
#include <vector>

#include <asio/steady_timer.hpp>

namespace brindlery::platform::runtime {

// Timers are touched only on the main thread; `schedule` from elsewhere posts there first.
struct RealClock::Core {
    explicit Core(asio::io_context& io) : io(io) {}
    struct Entry {
        std::unique_ptr<asio::steady_timer> timer;
        std::function<void()> fire;
    };
    asio::io_context& io;
    std::uint64_t next = 1;
    std::map<std::uint64_t, Entry> timers;
};

RealClock::RealClock(MainQueue& main) : main_(main), core_(std::make_shared<Core>(main.context())) {}

RealClock::~RealClock() { dropPending(); }

void RealClock::schedule(TimePoint deadline, std::function<void()> fire) {
    main_.post([weak = std::weak_ptr<Core>(core_), deadline, fire = std::move(fire)]() mutable {
        auto core = weak.lock();
        if (!core) return;
        auto id = core->next++;
        auto& entry = core->timers[id];
        entry.timer = std::make_unique<asio::steady_timer>(core->io, deadline);
        entry.fire = std::move(fire);
        entry.timer->async_wait([weak, id](const asio::error_code& ec) {
            // An already queued handler can arrive without an error after its timer was dropped,
            // so the id is looked up as well.
            auto core = weak.lock();
            if (ec || !core) return;
            auto it = core->timers.find(id);
            if (it == core->timers.end()) return;
            auto fire = std::move(it->second.fire);
            // Erased before the call, so that `fire` can drop the pending timers without meeting
            // its own entry.
            core->timers.erase(it);
            fire();
        });
    });
}

std::size_t RealClock::dropPending() {
    std::size_t total = 0;
    for (;;) {
        std::map<std::uint64_t, Core::Entry> dropped;
        // Swapped out first: destroying a callback may run code that comes back to this clock,
        // which then finds a consistent map.
        dropped.swap(core_->timers);
        if (dropped.empty()) return total;
        total += dropped.size();
        for (auto& [id, entry] : dropped) entry.timer->cancel();
        dropped.clear();
    }
}

VirtualClock::VirtualClock(WallTime wallStart) : now_(std::chrono::hours(24)), wallAtNow_(wallStart) {}

TimePoint VirtualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

WallTime VirtualClock::wallNow() const {
    std::lock_guard lock(mutex_);
    return wallAtNow_;
}

void VirtualClock::schedule(TimePoint deadline, std::function<void()> fire) {
    std::lock_guard lock(mutex_);
    timers_.emplace(deadline, std::move(fire));  // multimap keeps insertion order among equals
}

std::size_t VirtualClock::dropPending() {
    std::size_t total = 0;
    for (;;) {
        std::multimap<TimePoint, std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(timers_);
        }
        if (dropped.empty()) return total;
        total += dropped.size();
        dropped.clear();
    }
}

bool VirtualClock::fireNext(TimePoint limit) {
    std::function<void()> fire;
    {
        std::lock_guard lock(mutex_);
        auto it = timers_.begin();
        if (it == timers_.end() || it->first > limit) return false;
        // With now at 10 s, timers at 12 s and 15 s and a limit of 14 s, the first call moves both
        // clocks by 2 s and fires; the next returns false and leaves now at 12 s. An overdue timer
        // fires without moving time back.
        if (it->first > now_) {
            wallAtNow_ += std::chrono::duration_cast<WallTime::duration>(it->first - now_);
            now_ = it->first;
        }
        fire = std::move(it->second);
        timers_.erase(it);
    }
    // Runs outside the lock, since the callback may schedule again or read the time.
    fire();
    return true;
}

void VirtualClock::moveTo(TimePoint t) {
    std::lock_guard lock(mutex_);
    if (t <= now_) return;
    wallAtNow_ += std::chrono::duration_cast<WallTime::duration>(t - now_);
    now_ = t;
}

void VirtualClock::setWallTime(WallTime t) {
    std::lock_guard lock(mutex_);
    // The monotonic time and the deadlines stay as they are, so no timer becomes due through this.
    wallAtNow_ = t;
}

std::size_t VirtualClock::pendingCount() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

}  // namespace brindlery::platform::runtime
