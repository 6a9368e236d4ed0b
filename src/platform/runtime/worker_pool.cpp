/*
 * Queues jobs in one deque per priority and runs them either on worker threads or by hand. Both
 * pools guard their lanes with a mutex but run and destroy jobs outside it, because a job or its
 * destructor may submit more work, which would lock the same mutex again. In the threaded pool a
 * submit wakes one worker, which pops a job and runs it, until shutdown raises the stop flag.
 */
#include "platform/runtime/worker_pool.hpp"

#include <utility>

namespace brindlery::platform::runtime {

std::string_view rawValue(Priority priority) {
    switch (priority) {
        case Priority::userInitiated: return "userInitiated";
        case Priority::utility: return "utility";
        case Priority::background: return "background";
    }
    return "utility";
}

std::optional<Priority> priorityFromRaw(std::string_view raw) {
    for (auto p : allPriorities)
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

namespace detail {

void Lanes::push(Priority priority, std::function<void()> job) {
    // The enum value is the lane index, so `userInitiated` is lane 0 and the front-to-back scan in
    // `pop` meets it first. Reordering the enum would reorder the priorities.
    lanes_[static_cast<std::size_t>(priority)].push_back(std::move(job));
}

std::optional<std::function<void()>> Lanes::pop() {
    for (auto& lane : lanes_) {
        if (!lane.empty()) {
            auto job = std::move(lane.front());
            lane.pop_front();
            return job;
        }
    }
    return std::nullopt;
}

std::size_t Lanes::size() const {
    std::size_t n = 0;
    for (auto& lane : lanes_) n += lane.size();
    return n;
}

}  // namespace detail

ThreadPool::ThreadPool(std::size_t threads) {
    // With no worker, queued jobs would wait forever.
    if (threads == 0) threads = 1;
    workers_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool() { shutdown(); }

void ThreadPool::submit(Priority priority, std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            lanes_.push(priority, std::move(job));
            // A moved-from `std::function` has an unspecified state, so it is cleared for the test
            // below, where a job still held means it was refused.
            job = nullptr;
        }
    }
    if (job) return;  // shutting down: dropped here, outside the lock
    wake_.notify_one();
}

void ThreadPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || lanes_.size() > 0; });
            // Stopping wins over queued jobs; they are left for `shutdown` to drop.
            if (stopping_) return;
            job = std::move(*lanes_.pop());
        }
        job();
    }
}

std::size_t ThreadPool::dropPending() {
    std::size_t total = 0;
    // Destroying dropped jobs may queue new ones, so this repeats until a pass finds nothing: 3
    // jobs, then 1 queued by their destruction, then 0, returns 4.
    for (;;) {
        detail::Lanes dropped;
        {
            std::lock_guard lock(mutex_);
            std::swap(dropped, lanes_);
        }
        auto n = dropped.size();
        if (n == 0) return total;
        total += n;
    }
}

void ThreadPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // `joinable` lets the destructor follow an explicit shutdown. A worker must not call this, as
    // it would join itself.
    for (auto& w : workers_)
        if (w.joinable()) w.join();
    dropPending();
}

void ManualPool::submit(Priority priority, std::function<void()> job) {
    std::lock_guard lock(mutex_);
    lanes_.push(priority, std::move(job));
}

std::size_t ManualPool::dropPending() {
    std::size_t total = 0;
    for (;;) {
        detail::Lanes dropped;
        {
            std::lock_guard lock(mutex_);
            std::swap(dropped, lanes_);
        }
        auto n = dropped.size();
        if (n == 0) return total;
        total += n;
    }
}

bool ManualPool::runOne() {
    std::optional<std::function<void()>> job;
    {
        std::lock_guard lock(mutex_);
        job = lanes_.pop();
    }
    if (!job) return false;
    (*job)();
    return true;
}

std::size_t ManualPool::pendingCount() const {
    std::lock_guard lock(mutex_);
    return lanes_.size();
}

}  // namespace brindlery::platform::runtime
