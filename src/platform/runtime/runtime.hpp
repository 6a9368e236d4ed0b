#pragma once
// The runtime: main queue, background pool, clock and day-change signal, built once by `main`
// (on the thread that will run the main queue) or once per test.
//
// How asynchronous flows are written, everywhere in the program:
//
//   * A multi-step flow is a coroutine returning `Task<T>`. It starts on the main queue and comes
//     back to it after every `co_await`, so it reads and writes stores directly:
//
//         Task<void> Today::propose(Runtime& rt, Conditions c) {
//             busy = true;
//             auto looks = co_await rt.background(Priority::userInitiated, [c] { return engine(c); });
//             co_await rt.sleep(std::chrono::milliseconds(1350));   // ends with `Cancelled` if cancelled
//             checkCancellation();
//             shown = std::move(looks);
//         }
//
//     Pass arguments by value: the frame outlives the caller's statement. Keep the returned task
//     to cancel it; dropping the handle does not cancel.
//   * Work off the main thread is `rt.background(priority, fn)` (a detached task) or, for an engine
//     that owns state, `serialQueue.run(fn)`. `fn` returns the value; it may take a
//     `const CancelToken&`, or call `checkCancellation()`, to stop early.
//   * Code that is not a coroutine takes a result back with `task.whenDone(fn)`, which runs `fn`
//     on the main queue; `task.result()` then gives the value or rethrows.
//   * Cancellation surfaces as `Cancelled`. Callers let it end the flow quietly; it is never shown.
//
// The manual mode, for tests, is deterministic: nothing runs on other threads. The clock is a
// `VirtualClock`; background jobs wait in their lanes; `runUntilIdle()` runs main-queue jobs, then
// due timers, then background jobs by lane, until nothing is left; `advance(d)` fires the timers due
// within `d` in deadline order, running until idle after each.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "platform/runtime/cancel.hpp"
#include "platform/runtime/clock.hpp"
#include "platform/runtime/day_change.hpp"
#include "platform/runtime/main_queue.hpp"
#include "platform/runtime/runtime_issue.hpp"
#include "platform/runtime/serial_queue.hpp"
#include "platform/runtime/task.hpp"
#include "platform/runtime/worker_pool.hpp"

namespace brindlery::platform::runtime {

struct RuntimeOptions {
    bool manual = false;
    // Background threads in the real mode; 0 picks from the processor count.
    std::size_t threads = 0;
    // The virtual wall clock's start in the manual mode (default: 2025-01-06 08:00 UTC).
    std::optional<WallTime> wallStart;
    // The device time zone's next midnight; empty means `nextLocalMidnight`.
    NextMidnight nextMidnight;

    static RuntimeOptions manualMode() {
        RuntimeOptions o;
        o.manual = true;
        return o;
    }
    static RuntimeOptions realMode(std::size_t threads = 0) {
        RuntimeOptions o;
        o.threads = threads;
        return o;
    }
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    bool manual() const { return manual_; }
    MainQueue& main() { return main_; }
    Clock& clock() { return *clock_; }
    WorkerPool& pool() { return *pool_; }
    DayChange& dayChange() { return *dayChange_; }

    void post(std::function<void()> job) { main_.post(std::move(job)); }

    // A detached task running `fn` on the pool in the lane of `priority`.
    template <class F>
    auto background(Priority priority, F fn) -> Task<typename detail::JobResult<F>::type> {
        using R = typename detail::JobResult<F>::type;
        auto state = detail::makeState<R>(false);
        auto completer = std::make_shared<detail::Completer<R>>(state);
        pool_->submit(priority, [completer, fn = std::move(fn)]() mutable { detail::runJob(*completer, fn); });
        return Task<R>(state);
    }

    // Ends after `d` on the clock, or at once with `Cancelled` when cancelled (its own handle, or
    // the task that created it).
    Task<void> sleep(Duration d);
    // Runs `fn` on the main queue after `d` unless the returned task is cancelled first.
    Task<void> after(Duration d, std::function<void()> fn);

    // Real mode: the program's loop, until `stop()`.
    void run() { main_.run(); }
    void stop() { main_.stop(); }
    // Real mode: serves the main queue until `done()` holds or the time is up.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        return main_.runUntil(done, timeout);
    }

    // Manual mode (in the real mode only the main queue part applies). Returns the number of steps.
    std::size_t runUntilIdle();
    void advance(Duration d);
    // Manual mode only; throws `std::logic_error` otherwise.
    VirtualClock& virtualClock();
    ManualPool& manualPool();

private:
    bool manual_;
    MainQueue main_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<WorkerPool> pool_;
    std::unique_ptr<DayChange> dayChange_;
};

}  // namespace brindlery::platform::runtime
