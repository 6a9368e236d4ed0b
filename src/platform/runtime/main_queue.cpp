/*
 * Runs posted jobs one at a time on the thread that serves an Asio context. Each accepted job goes
 * into a locked list and is matched by one Asio handler, which takes whatever job is then at the
 * front. Closing refuses new jobs and empties the list; handlers still queued then find nothing to
 * run or no core at all.
 */
#include "platform/runtime/main_queue.hpp"

#include <exception>
#include <utility>

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <fmt/core.h>

#include "platform/runtime/runtime_issue.hpp"

namespace brindlery::platform::runtime {

namespace detail {

namespace {
thread_local MainCore* threadMain = nullptr;
}

MainCore* currentMain() { return threadMain; }

void MainCore::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (!closed_) {
            jobs_.push_back(std::move(job));
            // A moved-from std::function has an unspecified value, so it is cleared explicitly;
            // the test below relies on this to tell a stored job from a refused one.
            job = nullptr;
        }
    }
    if (job) return;  // closed: `job` is destroyed here, outside the lock
    // The handler is not tied to its job. If two threads store A then B but post their handlers in
    // reverse, the first handler still runs A.
    asio::post(io_, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->runOne();
    });
}

void MainCore::runOne() {
    std::function<void()> job;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty()) return;  // dropped at shutdown
        job = std::move(jobs_.front());
        jobs_.pop_front();
    }
    // A job's failure must not take the whole loop down; cancellation is an ordinary end.
    try {
        job();
    } catch (const Cancelled&) {
    } catch (const std::exception& e) {
        fmt::print(stderr, "brindlery : une tâche de la file principale a échoué : {}\n", e.what());
    } catch (...) {
        fmt::print(stderr, "brindlery : une tâche de la file principale a échoué.\n");
    }
}

std::size_t MainCore::dropPending() {
    std::size_t total = 0;
    for (;;) {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(jobs_);
        }
        if (dropped.empty()) return total;
        total += dropped.size();
        dropped.clear();  // may post again: hence the loop
    }
}

void MainCore::close() {
    {
        std::lock_guard lock(mutex_);
        // Set before dropping: jobs posted by destructors during the drop are then refused, so the
        // loop in dropPending() cannot be fed again.
        closed_ = true;
    }
    dropPending();
}

}  // namespace detail

MainQueue::MainQueue()
    : core_(std::make_shared<detail::MainCore>(io_)), thread_(std::this_thread::get_id()) {
    previous_ = std::exchange(detail::threadMain, core_.get());
}

MainQueue::~MainQueue() {
    core_->close();
    // Restores the queue this thread had before, so nested queues must be destroyed in reverse
    // order of creation.
    if (detail::threadMain == core_.get()) detail::threadMain = previous_;
}

void MainQueue::run() {
    auto guard = asio::make_work_guard(io_);
    io_.restart();
    io_.run();
}

void MainQueue::stop() { io_.stop(); }

std::size_t MainQueue::runUntilIdle() {
    std::size_t total = 0;
    for (;;) {
        // A context that ran out of work counts as stopped, and poll() would return 0 at once
        // without this restart.
        io_.restart();
        auto n = io_.poll();
        if (n == 0) return total;
        total += n;
    }
}

bool MainQueue::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto guard = asio::make_work_guard(io_);
    auto end = std::chrono::steady_clock::now() + timeout;
    io_.restart();
    while (!done()) {
        auto now = std::chrono::steady_clock::now();
        if (now >= end || io_.stopped()) return done();
        // Waits in slices of at most 20 ms, so that `done()` is tested again even when no handler
        // ran: a 50 ms timeout gives about 20, 20 and 10 ms.
        io_.run_one_for(std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(20)));
    }
    return true;
}

}  // namespace brindlery::platform::runtime
