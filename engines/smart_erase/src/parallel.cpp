#include "parallel.hpp"

#include "platform/base/cpu_count.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace velqa::smart_erase {

namespace {

// Long enough to span the serial steps between the passes of one level.
constexpr std::chrono::microseconds kSpinTime{1000};

} // namespace

// A fixed set of threads that run one pass at a time. A pass is a number of tasks claimed from a
// shared counter; the thread that starts the pass takes tasks too and returns once every task has
// finished, with the first fault of a task passed on to it. It does not wait for workers that have
// not woken up yet: on a busy machine a worker may get its turn long after the others have done
// the whole pass, and a pass that waited for it would stall by a scheduler slice. A worker that
// wakes late finds the pass's counter spent, or stamped with a later pass, and claims nothing.
// Owned by the thread that made it.
class WorkerPool {
  public:
    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    ~WorkerPool()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            // A value no worker has seen, so that the watching ones stop at once.
            published_.store(generation_ + 1, std::memory_order_release);
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    // task(i) for every i below tasks, on at most workers threads besides the caller.
    void run(std::size_t tasks, std::size_t workers, const std::function<void(std::size_t)>& task)
    {
        ensure_threads(workers);
        std::uint32_t pass = 0;
        std::size_t sleeping = 0;
        {
            std::lock_guard lock(mutex_);
            task_ = &task;
            tasks_ = tasks;
            finished_ = 0;
            finished_count_.store(0, std::memory_order_relaxed);
            active_ = std::min(workers, threads_.size());
            fault_ = nullptr;
            pass = ++generation_;
            claims_.store(std::uint64_t{pass} << 32);
            published_.store(pass, std::memory_order_release);
            sleeping = sleeping_;
        }
        // Waking a sleeping thread is a system call each; workers still spinning after the last
        // pass see the new one without it.
        if (sleeping > 0)
            wake_.notify_all();
        take_tasks(pass, task, tasks);
        spin_until([&] { return finished_count_.load(std::memory_order_acquire) == tasks; });
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return finished_ == tasks; });
        task_ = nullptr;
        if (fault_)
            std::rethrow_exception(std::exchange(fault_, nullptr));
    }

  private:
    // Passes follow each other within microseconds while a call runs: a thread that has just
    // finished one watches for the next for a short while before it goes to sleep.
    template <class Ready> static void spin_until(const Ready& ready)
    {
        const auto deadline = std::chrono::steady_clock::now() + kSpinTime;
        for (;;) {
            for (int i = 0; i < 64; ++i) {
                if (ready())
                    return;
                pause();
            }
            if (std::chrono::steady_clock::now() > deadline)
                return;
        }
    }

    static void pause()
    {
#if defined(__SSE2__) || defined(_M_X64)
        _mm_pause();
#endif
    }

    // Threads that fail to start leave the pool smaller; the caller still runs every task.
    void ensure_threads(std::size_t workers)
    {
        while (threads_.size() < workers) {
            try {
                threads_.emplace_back([this, n = threads_.size()] { serve(n); });
            } catch (const std::system_error&) {
                return;
            }
        }
    }

    // The next task of the pass, or false once the pass has none left or is over. The counter holds
    // the pass number above the next task index, so that one step claims a task of that pass only.
    bool claim(std::uint32_t pass, std::size_t tasks, std::size_t& index)
    {
        std::uint64_t seen = claims_.load();
        do {
            if (seen >> 32 != pass || (seen & 0xFFFFFFFFu) >= tasks)
                return false;
        } while (!claims_.compare_exchange_weak(seen, seen + 1));
        index = static_cast<std::size_t>(seen & 0xFFFFFFFFu);
        return true;
    }

    // The task is only called after a claim succeeded, and then its pass is still running.
    void take_tasks(std::uint32_t pass, const std::function<void(std::size_t)>& task, std::size_t tasks)
    {
        std::size_t i = 0;
        while (claim(pass, tasks, i)) {
            std::exception_ptr fault;
            try {
                task(i);
            } catch (...) {
                fault = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            if (fault && !fault_)
                fault_ = fault;
            finished_count_.store(++finished_, std::memory_order_release);
            if (finished_ == tasks_)
                done_.notify_one();
        }
    }

    void serve(std::size_t n)
    {
        std::uint32_t seen = 0;
        for (;;) {
            const std::function<void(std::size_t)>* task = nullptr;
            std::size_t tasks = 0;
            spin_until([&] { return published_.load(std::memory_order_acquire) != seen; });
            {
                std::unique_lock lock(mutex_);
                if (!stopping_ && generation_ == seen) {
                    ++sleeping_;
                    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
                    --sleeping_;
                }
                if (stopping_)
                    return;
                seen = generation_;
                // A pass too small for this worker, or over already: back to watching for the
                // next one rather than to sleep, so that the next pass needs no wake-up call.
                if (n >= active_ || task_ == nullptr)
                    continue;
                task = task_;
                tasks = tasks_;
            }
            take_tasks(seen, *task, tasks);
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(std::size_t)>* task_ = nullptr;
    std::size_t tasks_ = 0;
    std::size_t finished_ = 0; // tasks of the current pass that have returned
    std::size_t active_ = 0;   // workers 0 .. active_ - 1 take part in the current pass
    std::atomic<std::uint64_t> claims_{0};
    std::atomic<std::uint32_t> published_{0};    // generation_, for threads that watch it unlocked
    std::atomic<std::size_t> finished_count_{0}; // finished_, for the caller that watches it unlocked
    std::size_t sleeping_ = 0;                   // workers waiting on wake_
    std::uint32_t generation_ = 0;
    bool stopping_ = false;
    std::exception_ptr fault_;
};

namespace {

// The pool of the innermost scope on this thread, and whether this thread is a pass's worker (a
// pass started from inside a task runs on the spot rather than waiting on its own pool).
thread_local WorkerPool* current_pool = nullptr;
thread_local bool inside_pass = false;

class InsidePass {
  public:
    InsidePass() : was_(std::exchange(inside_pass, true)) {}
    ~InsidePass() { inside_pass = was_; }
    InsidePass(const InsidePass&) = delete;
    InsidePass& operator=(const InsidePass&) = delete;

  private:
    bool was_;
};

// task(i) for every i below tasks on threads - 1 workers and the caller.
void run_tasks(std::size_t tasks, std::size_t threads, const std::function<void(std::size_t)>& task)
{
    if (threads < 2 || tasks < 2 || inside_pass) {
        for (std::size_t i = 0; i < tasks; ++i)
            task(i);
        return;
    }
    const std::function<void(std::size_t)> marked = [&task](std::size_t i) {
        InsidePass inside;
        task(i);
    };
    const std::size_t workers = std::min(threads, kMaxWorkers) - 1;
    if (current_pool != nullptr) {
        current_pool->run(tasks, workers, marked);
        return;
    }
    WorkerPool pool;
    pool.run(tasks, workers, marked);
}

} // namespace

WorkerScope::WorkerScope()
{
    if (current_pool == nullptr) {
        pool_ = std::make_unique<WorkerPool>();
        current_pool = pool_.get();
    }
}

WorkerScope::~WorkerScope()
{
    if (pool_ && current_pool == pool_.get())
        current_pool = nullptr;
}

std::size_t processor_count()
{
    if (const char* forced = std::getenv("VELQA_SMART_ERASE_THREADS")) {
        const long n = std::strtol(forced, nullptr, 10);
        if (n > 0)
            return static_cast<std::size_t>(n);
    }
    return platform::base::usable_cpu_count();
}

void parallel_ranges(std::size_t items, std::size_t unit, const std::function<void(std::size_t, std::size_t)>& body)
{
    if (items == 0)
        return;
    const std::size_t units = (items + unit - 1) / std::max<std::size_t>(unit, 1);
    std::size_t threads = std::min(processor_count(), units);
    if (threads <= 1) {
        body(0, items);
        return;
    }
    threads = std::min(threads, kMaxWorkers);
    const std::size_t chunk = (items + threads - 1) / threads;
    const std::size_t chunks = (items + chunk - 1) / chunk;
    run_tasks(chunks, threads, [&](std::size_t k) {
        const std::size_t first = k * chunk;
        body(first, std::min(chunk, items - first));
    });
}

void parallel_runs(std::size_t runs, const std::function<void(std::size_t)>& body)
{
    run_tasks(runs, std::min(processor_count(), runs), body);
}

void parallel_blocks(std::size_t items, std::size_t block, const std::function<void(std::size_t, std::size_t)>& body)
{
    block = std::max<std::size_t>(block, 1);
    parallel_runs((items + block - 1) / block, [&](std::size_t k) {
        const std::size_t first = k * block;
        body(first, std::min(block, items - first));
    });
}

} // namespace velqa::smart_erase
