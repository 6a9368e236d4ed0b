#pragma once
// Background work, in three priority lanes. A worker always takes the oldest job of the highest
// lane that has one, so user-initiated work overtakes utility work, which overtakes background work.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace brindlery::platform::runtime {

enum class Priority {
    userInitiated,
    utility,
    background,
};

std::string_view rawValue(Priority priority);
std::optional<Priority> priorityFromRaw(std::string_view raw);
inline constexpr std::array<Priority, 3> allPriorities{Priority::userInitiated, Priority::utility,
                                                       Priority::background};

class WorkerPool {
public:
    virtual ~WorkerPool() = default;
    // Thread-safe. The job must not throw (tasks catch their own failures).
    virtual void submit(Priority priority, std::function<void()> job) = 0;
    // Drops the jobs not started yet; returns how many were dropped.
    virtual std::size_t dropPending() = 0;
};

namespace detail {
class Lanes {
public:
    void push(Priority priority, std::function<void()> job);
    std::optional<std::function<void()>> pop();
    std::size_t size() const;

private:
    std::array<std::deque<std::function<void()>>, 3> lanes_;
};
}  // namespace detail

class ThreadPool final : public WorkerPool {
public:
    explicit ThreadPool(std::size_t threads);
    ~ThreadPool() override;

    void submit(Priority priority, std::function<void()> job) override;
    std::size_t dropPending() override;
    // Lets running jobs end, joins the workers and drops what was still queued.
    void shutdown();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    detail::Lanes lanes_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The test pool: jobs wait until the test runs them, one by one, on its own thread.
class ManualPool final : public WorkerPool {
public:
    void submit(Priority priority, std::function<void()> job) override;
    std::size_t dropPending() override;
    // Runs the next job by lane; false when there is none.
    bool runOne();
    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    detail::Lanes lanes_;
};

}  // namespace brindlery::platform::runtime
