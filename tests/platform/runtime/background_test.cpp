/*
 * Checks how background work is ordered, cancelled and reported. In manual mode nothing runs until
 * runUntilIdle, so a test can queue, cancel or inspect before any job starts. Tests with real
 * threads use atomics, a mutex and waits instead. A job's outcome, be it a value, an error or
 * Cancelled, is held by its Task and comes out through result or a whenDone continuation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/error.hpp"
#include "platform/runtime/runtime.hpp"

namespace brindlery::platform::runtime {
namespace {

using namespace std::chrono_literals;

TEST(Lanes, ManualPoolServesHigherLanesFirstAndFifoWithinALane) {
    Runtime rt(RuntimeOptions::manualMode());
    std::vector<std::string> order;
    // The name is captured by value because the parameter is gone by the time the job runs. The
    // returned task is dropped on purpose, and the job runs all the same.
    auto add = [&](Priority p, std::string name) {
        (void)rt.background(p, [&order, name] { order.push_back(name); });
    };
    add(Priority::background, "bg");
    add(Priority::utility, "util");
    add(Priority::userInitiated, "ui1");
    add(Priority::background, "bg2");
    add(Priority::userInitiated, "ui2");
    rt.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"ui1", "ui2", "util", "bg", "bg2"}));
}

TEST(Lanes, ThreadPoolServesHigherLanesFirst) {
    // With a single worker, the order in which jobs record their names is the order in which they
    // were served.
    ThreadPool pool(1);
    std::mutex m;
    std::condition_variable cv;
    bool open = false, blocked = false;
    std::vector<std::string> order;
    // Hold the only worker so that the queued jobs are all waiting when it comes back.
    pool.submit(Priority::background, [&] {
        std::unique_lock lock(m);
        blocked = true;
        cv.notify_all();
        cv.wait(lock, [&] { return open; });
    });
    {
        std::unique_lock lock(m);
        // Queueing starts only once the worker is known to be held. The worker's own wait releases
        // the mutex, which is what lets this thread in.
        cv.wait(lock, [&] { return blocked; });
    }
    std::atomic<int> left = 4;
    auto add = [&](Priority p, std::string name) {
        pool.submit(p, [&, name] {
            std::lock_guard lock(m);
            order.push_back(name);
            // Counted after the push, so when the test reads 0 the list is complete and can be
            // compared without the lock.
            --left;
        });
    };
    add(Priority::background, "bg");
    add(Priority::utility, "util");
    add(Priority::userInitiated, "ui");
    add(Priority::utility, "util2");
    {
        std::lock_guard lock(m);
        // Set under the mutex, so the change cannot slip between the worker's check and its sleep
        // and leave it waiting.
        open = true;
    }
    cv.notify_all();
    while (left > 0) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(order, (std::vector<std::string>{"ui", "util", "util2", "bg"}));
}

TEST(BackgroundTask, CancelledBeforeItStartsNeverRunsAndEndsWithCancelled) {
    Runtime rt(RuntimeOptions::manualMode());
    bool ran = false;
    auto task = rt.background(Priority::utility, [&] {
        ran = true;
        return 1;
    });
    task.cancel();
    rt.runUntilIdle();
    EXPECT_FALSE(ran);
    // A cancelled task still ends: it counts as done, and asking for its result throws.
    ASSERT_TRUE(task.done());
    EXPECT_THROW(task.result(), Cancelled);
}

TEST(BackgroundTask, CancelledDuringWorkStopsAtItsNextCheck) {
    Runtime rt;
    std::atomic<bool> started = false;
    std::atomic<int> rounds = 0;
    // Two ways to notice a cancellation: through the token handed to the job, or through the free
    // function, which needs no argument.
    auto withToken = rt.background(Priority::userInitiated, [&](const CancelToken& token) {
        started = true;
        for (;;) {
            token.check();
            ++rounds;
            std::this_thread::sleep_for(1ms);
        }
        // Never reached, since the loop ends only by the throw from check; it gives the lambda its
        // int result.
        return 0;
    });
    auto withCheck = rt.background(Priority::userInitiated, [] {
        for (;;) {
            checkCancellation();
            std::this_thread::sleep_for(1ms);
        }
    });
    while (!started) std::this_thread::sleep_for(1ms);
    withToken.cancel();
    // This job may not have started yet, as only the other one reports its start. It must end with
    // Cancelled in both cases.
    withCheck.cancel();
    ASSERT_TRUE(rt.runUntil([&] { return withToken.done() && withCheck.done(); }, 5s));
    EXPECT_GT(rounds.load(), 0);
    EXPECT_THROW(withToken.result(), Cancelled);
    EXPECT_THROW(withCheck.result(), Cancelled);
}

TEST(BackgroundTask, WorkThatIgnoresCancellationKeepsItsValue) {
    Runtime rt(RuntimeOptions::manualMode());
    // The job needs its own handle, which exists only once background has returned. The shared
    // pointer is captured empty and filled by the assignment; manual mode guarantees that the job
    // runs later.
    std::shared_ptr<Task<int>> self = std::make_shared<Task<int>>();
    *self = rt.background(Priority::utility, [self] {
        self->cancel();  // asked to stop while running, but the job finishes anyway
        return 7;
    });
    rt.runUntilIdle();
    // The request stays on record, but the finished value wins over it.
    EXPECT_TRUE(self->cancelRequested());
    EXPECT_EQ(self->result(), 7);
    *self = Task<int>();  // the job held the handle: break the loop
}

enum class Panne { casse };
// Supplies the text that Error<Panne> returns from what(), as the continuation below sees.
std::string message(Panne) { return "Quelque chose a cassé."; }

TEST(BackgroundTask, ResultGivesTheValueOrRethrowsAndWhenDoneRunsOnTheMainQueue) {
    Runtime rt(RuntimeOptions::manualMode());
    auto good = rt.background(Priority::utility, [] { return std::string("laine"); });
    // The return type is spelled out because a body that only throws would give a task of void.
    auto bad = rt.background(Priority::utility, []() -> int { throw Error<Panne>(Panne::casse); });
    EXPECT_THROW(good.result(), std::logic_error);  // not done yet
    std::vector<std::string> seen;
    // The continuation receives a finished task, so result does not throw for being early as it
    // did above.
    good.whenDone([&](const Task<std::string>& t) { seen.push_back(t.result()); });
    bad.whenDone([&](const Task<int>& t) {
        try {
            t.result();
        } catch (const Error<Panne>& e) {
            seen.push_back(e.what());
        }
    });
    rt.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"laine", "Quelque chose a cassé."}));
    // A continuation given after the end still runs.
    good.whenDone([&](const Task<std::string>&) { seen.push_back("après"); });
    rt.runUntilIdle();
    EXPECT_EQ(seen.back(), "après");
}

TEST(SerialQueue, RunsJobsOneAtATimeInOrder) {
    // Four workers, so the jobs could overlap if the queue did not hold them back.
    Runtime rt(RuntimeOptions::realMode(4));
    SerialQueue queue(rt.pool(), Priority::userInitiated);
    std::atomic<int> inside = 0, most = 0;
    std::vector<int> order;  // no lock: the queue is the lock
    std::vector<Task<int>> tasks;
    for (int i = 0; i < 20; ++i) {
        tasks.push_back(queue.run([&, i] {
            // Counts the jobs inside at this moment. An overlapping second job would see 2 and
            // raise most above 1; the short sleep makes such an overlap more likely to show.
            int now = ++inside;
            most = std::max(most.load(), now);
            order.push_back(i);
            std::this_thread::sleep_for(100us);
            --inside;
            return i * 2;
        }));
    }
    // Jobs finish in order, so the last one being done means all are.
    ASSERT_TRUE(rt.runUntil([&] { return tasks.back().done(); }, 5s));
    EXPECT_EQ(most.load(), 1);
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_EQ(tasks[i].result(), i * 2);
    }
}

TEST(SerialQueue, DestroyedQueueEndsItsWaitingJobsWithCancelled) {
    Runtime rt(RuntimeOptions::manualMode());
    bool ran = false;
    // Declared outside the block so that the task outlives its queue.
    Task<void> waiting;
    {
        SerialQueue queue(rt.pool());
        waiting = queue.run([&] { ran = true; });
    }
    // The queue went away before its job had a chance to run. The task must still end, or whoever
    // waits on it would wait forever.
    rt.runUntilIdle();
    EXPECT_FALSE(ran);
    ASSERT_TRUE(waiting.done());
    EXPECT_THROW(waiting.result(), Cancelled);
}

}  // namespace
}  // namespace brindlery::platform::runtime
