#pragma once
// A serial queue: the home of an engine that owns state (an actor). Its jobs run one at a time, in
// the order given, on the background pool at the queue's priority, so the engine needs no lock.
// Each call is a detached task: cancelling it skips the job if it has not started, and a job may
// take a `const CancelToken&` to notice a later cancellation.
//
// The queue must not outlive the runtime whose pool it uses. Destroying it ends its waiting jobs
// with `Cancelled` and waits for the running one, so an engine can own its queue safely.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/runtime/task.hpp"
#include "platform/runtime/worker_pool.hpp"

namespace brindlery::platform::runtime {

class SerialQueue {
public:
    explicit SerialQueue(WorkerPool& pool, Priority priority = Priority::utility)
        : core_(std::make_shared<Core>(pool, priority)) {}
    ~SerialQueue() { core_->close(); }
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    template <class F>
    auto run(F fn) -> Task<typename detail::JobResult<F>::type> {
        using R = typename detail::JobResult<F>::type;
        auto state = detail::makeState<R>(false);
        auto completer = std::make_shared<detail::Completer<R>>(state);
        core_->push([completer, fn = std::move(fn)]() mutable { detail::runJob(*completer, fn); });
        return Task<R>(state);
    }

private:
    struct Core : std::enable_shared_from_this<Core> {
        Core(WorkerPool& pool, Priority priority) : pool(pool), priority(priority) {}

        void push(std::function<void()> job) {
            {
                std::lock_guard lock(mutex);
                if (!closed) {
                    jobs.push_back(std::move(job));
                    job = nullptr;
                    if (scheduled) return;
                    scheduled = true;
                }
            }
            if (job) return;  // closed: the task ends with `Cancelled` as the job is dropped
            schedule();
        }

        void schedule() {
            pool.submit(priority, [self = shared_from_this()] { self->step(); });
        }

        // One job per pool turn, so other work of higher lanes can come in between.
        void step() {
            std::function<void()> job;
            {
                std::lock_guard lock(mutex);
                if (jobs.empty()) {
                    scheduled = false;
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
                running = std::this_thread::get_id();
            }
            job();
            job = nullptr;
            bool more;
            {
                std::lock_guard lock(mutex);
                running = {};
                more = !jobs.empty();
                if (!more) scheduled = false;
            }
            idle.notify_all();
            if (more) schedule();
        }

        void close() {
            std::deque<std::function<void()>> dropped;
            {
                std::unique_lock lock(mutex);
                closed = true;
                dropped.swap(jobs);
                if (running != std::this_thread::get_id())
                    idle.wait(lock, [&] { return running == std::thread::id(); });
            }
        }

        WorkerPool& pool;
        Priority priority;
        std::mutex mutex;
        std::condition_variable idle;
        std::deque<std::function<void()>> jobs;
        bool scheduled = false;
        bool closed = false;
        std::thread::id running;
    };

    std::shared_ptr<Core> core_;
};

}  // namespace brindlery::platform::runtime
