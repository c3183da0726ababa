// Order, exceptions and stopping of the one-thread executor.
#include "capture/serial_executor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace velqa {
namespace {

TEST(SerialExecutor, RunsJobsOneAtATimeInSubmissionOrder)
{
    SerialExecutor executor;
    std::vector<int> order; // touched only by jobs: no lock needed
    int running = 0;
    int overlap = 0;
    std::vector<std::future<void>> futures;
    std::vector<std::thread> submitters;
    std::mutex submit_mutex;
    // Four threads submit at once, so submission itself is under contention, not just the running
    // of jobs.
    for (int t = 0; t < 4; ++t) {
        submitters.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                auto f = executor.submit([&, t, i] {
                    // A job that starts while another is between this line and the decrement finds
                    // running above 0 and counts as an overlap.
                    overlap += running++ != 0;
                    // The value carries both thread and index: 2007 is job 7 of thread 2.
                    order.push_back(t * 1000 + i);
                    --running;
                });
                // The lock guards the futures vector alone. Taking it before submit would
                // serialise the submitters and hide ordering faults.
                std::lock_guard lock(submit_mutex);
                futures.push_back(std::move(f));
            }
        });
    }
    for (auto& s : submitters) {
        s.join();
    }
    for (auto& f : futures) {
        f.get();
    }
    EXPECT_EQ(overlap, 0);
    ASSERT_EQ(order.size(), 200u);
    // Starting at -1 lets each thread's job 0 pass the strict comparison.
    std::vector<int> last(4, -1);
    for (int v : order) { // per submitting thread, its own order holds
        EXPECT_GT(v % 1000, last[v / 1000]);
        last[v / 1000] = v % 1000;
    }
}

TEST(SerialExecutor, JobExceptionReachesItsFutureOnly)
{
    SerialExecutor executor;
    auto bad = executor.submit([]() -> int { throw std::runtime_error("job failed"); });
    auto good = executor.submit([] { return 7; });
    EXPECT_THROW(bad.get(), std::runtime_error);
    // The second job runs after the throwing one, so the worker has survived the exception.
    EXPECT_EQ(good.get(), 7);
}

TEST(SerialExecutor, StopDrainsTheQueueAndRefusesNewJobs)
{
    SerialExecutor executor;
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    int ran = 0;
    // This job occupies the worker until the gate opens, so the ten jobs after it pile up in the
    // queue.
    executor.submit([open] { open.wait(); });
    std::vector<std::future<void>> queued;
    for (int i = 0; i < 10; ++i) {
        queued.push_back(executor.submit([&ran] { ++ran; }));
    }
    // stop() waits for the queue to drain, so it needs its own thread: called here before the gate
    // opens, it would never return.
    std::thread stopper([&] { executor.stop(); });
    gate.set_value();
    stopper.join();
    EXPECT_EQ(ran, 10);
    EXPECT_FALSE(executor.submit([] {}).valid());
    executor.stop(); // again: nothing more happens
}

TEST(SerialExecutor, KnowsItsWorkerAndStopsFromInsideAJob)
{
    SerialExecutor executor;
    EXPECT_FALSE(executor.on_worker_thread());
    EXPECT_TRUE(executor.submit([&] { return executor.on_worker_thread(); }).get());
    int after = 0;
    executor.submit([&] { executor.stop(); }); // must not try to join itself
    auto late = executor.submit([&] { ++after; });
    executor.stop();
    // The submit races with the stop inside the job, so late may be refused or accepted. The one
    // forbidden outcome is a valid future whose job never ran.
    EXPECT_FALSE(late.valid() && after == 0);
}

} // namespace
} // namespace velqa
