#pragma once
// The main queue: the one thread where stores and screens live. It is an Asio `io_context` run by
// the thread that built it; any thread may post work to it, and jobs run one at a time in the order
// they were posted.
//
// Jobs are kept in our own list rather than as Asio handlers so that shutting down can drop them in
// a loop: dropping a job may end a suspended task, whose continuation posts again.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <asio/io_context.hpp>

namespace brindlery::platform::runtime {

namespace detail {

class MainCore : public std::enable_shared_from_this<MainCore> {
public:
    explicit MainCore(asio::io_context& io) : io_(io) {}

    // Thread-safe. After `close()` the job is dropped at once.
    void post(std::function<void()> job);
    // Drops every pending job; returns how many were dropped.
    std::size_t dropPending();
    void close();

private:
    void runOne();

    asio::io_context& io_;
    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
    bool closed_ = false;
};

// The main queue of the calling thread, if that thread built one.
MainCore* currentMain();

}  // namespace detail

class MainQueue {
public:
    // The calling thread becomes the main thread until the queue is destroyed.
    MainQueue();
    ~MainQueue();
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    void post(std::function<void()> job) const { core_->post(std::move(job)); }
    asio::io_context& context() { return io_; }
    bool onMainThread() const { return std::this_thread::get_id() == thread_; }

    // Serves the queue until `stop()`; the program's main loop.
    void run();
    // Thread-safe; ends `run()` and `runUntil()`.
    void stop();
    // Runs every ready job, and those they post, until none is left; returns how many ran.
    std::size_t runUntilIdle();
    // Serves the queue, waiting for outside events, until `done()` holds or the time is up.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    std::size_t dropPending() { return core_->dropPending(); }
    const std::shared_ptr<detail::MainCore>& core() const { return core_; }

private:
    asio::io_context io_;
    std::shared_ptr<detail::MainCore> core_;
    std::thread::id thread_;
    detail::MainCore* previous_ = nullptr;
};

}  // namespace brindlery::platform::runtime
