#include "parallel.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

namespace velqa::smart_erase {

namespace {

// Joins every started worker, also when starting a later one failed, and passes the first fault
// of a body on to the calling thread.
class WorkerGroup {
  public:
    ~WorkerGroup() { join(); }

    template <class Work> void start(Work work)
    {
        threads_.emplace_back([this, work]() {
            try {
                work();
            } catch (...) {
                std::lock_guard lock(mutex_);
                if (!fault_)
                    fault_ = std::current_exception();
            }
        });
    }

    void finish()
    {
        join();
        if (fault_)
            std::rethrow_exception(fault_);
    }

  private:
    void join()
    {
        for (std::thread& t : threads_) {
            if (t.joinable())
                t.join();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::exception_ptr fault_;
};

} // namespace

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
    WorkerGroup group;
    for (std::size_t first = 0; first < items; first += chunk) {
        const std::size_t count = std::min(chunk, items - first);
        group.start([&body, first, count]() { body(first, count); });
    }
    group.finish();
}

void parallel_runs(std::size_t runs, const std::function<void(std::size_t)>& body)
{
    const std::size_t threads = std::min(processor_count(), runs);
    if (threads < 2) {
        for (std::size_t run = 0; run < runs; ++run)
            body(run);
        return;
    }
    std::atomic<std::size_t> next{0};
    WorkerGroup group;
    for (std::size_t t = 0; t < std::min(threads, kMaxWorkers); ++t) {
        group.start([&body, &next, runs]() {
            for (std::size_t run = next.fetch_add(1); run < runs; run = next.fetch_add(1))
                body(run);
        });
    }
    group.finish();
}

} // namespace velqa::smart_erase
