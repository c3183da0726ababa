#include "parallel.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace velqa::smart_erase {

// A fixed set of threads that run one pass at a time. A pass is a number of tasks handed out from
// a shared counter; the thread that starts the pass takes tasks too and returns once every task
// has finished, with the first fault of a task passed on to it. Owned by the thread that made it.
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
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    // task(i) for every i below tasks, on at most workers threads besides the caller.
    void run(std::size_t tasks, std::size_t workers, const std::function<void(std::size_t)>& task)
    {
        ensure_threads(workers);
        {
            std::lock_guard lock(mutex_);
            task_ = &task;
            tasks_ = tasks;
            next_.store(0);
            active_ = std::min(workers, threads_.size());
            busy_ = active_;
            fault_ = nullptr;
            ++generation_;
        }
        wake_.notify_all();
        take_tasks(task, tasks);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
        task_ = nullptr;
        if (fault_)
            std::rethrow_exception(std::exchange(fault_, nullptr));
    }

  private:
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

    void take_tasks(const std::function<void(std::size_t)>& task, std::size_t tasks)
    {
        for (std::size_t i = next_.fetch_add(1); i < tasks; i = next_.fetch_add(1)) {
            try {
                task(i);
            } catch (...) {
                std::lock_guard lock(mutex_);
                if (!fault_)
                    fault_ = std::current_exception();
            }
        }
    }

    void serve(std::size_t n)
    {
        std::uint64_t seen = 0;
        for (;;) {
            const std::function<void(std::size_t)>* task = nullptr;
            std::size_t tasks = 0;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && n < active_); });
                if (stopping_)
                    return;
                seen = generation_;
                task = task_;
                tasks = tasks_;
            }
            take_tasks(*task, tasks);
            bool last = false;
            {
                std::lock_guard lock(mutex_);
                last = --busy_ == 0;
            }
            if (last)
                done_.notify_one();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(std::size_t)>* task_ = nullptr;
    std::size_t tasks_ = 0;
    std::size_t active_ = 0; // workers 0 .. active_ - 1 take part in the current pass
    std::size_t busy_ = 0;   // of those, the ones not yet finished with it
    std::atomic<std::size_t> next_{0};
    std::uint64_t generation_ = 0;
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
    return std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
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

} // namespace velqa::smart_erase
