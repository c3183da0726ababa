#include "engine_parallel.hpp"

#include "engine_common.h"
#include "engine_frame.hpp"
#include "platform/base/cpu_count.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velqa::engine {

namespace {

// One call's pieces; whoever takes a piece runs it, the caller waits until all have ended.
struct Job {
    const std::function<void(std::size_t, std::size_t)>* body = nullptr;
    std::size_t items = 0;
    std::size_t piece = 1;
    std::size_t pieces = 0;
    std::atomic<std::size_t> next{0};
    std::size_t finished = 0; // under the pool's lock
    std::exception_ptr fault; // under the pool's lock
};

class Pool {
  public:
    // Never destroyed: an exit() that runs while a recognition still has pieces in it (Qt's, when
    // the display goes) would otherwise tear down its threads and queue under the running job.
    // Its idle threads wait on it until the process is gone.
    static Pool& instance()
    {
        static Pool* const pool = new Pool;
        return *pool;
    }

    std::size_t workers() const { return threads_.size(); }

    void run(const std::shared_ptr<Job>& job)
    {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(job);
        }
        wake_.notify_all();
        work_on(*job);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return job->finished == job->pieces; });
        std::erase(jobs_, job);
        if (job->fault)
            std::rethrow_exception(job->fault);
    }

  private:
    Pool()
    {
        const unsigned cores = platform::base::usable_cpu_count();
        const unsigned count = std::min(cores, 16u) - 1;
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] { worker(); });
    }

    // Runs pieces of the job until none is left; the last piece to end wakes the caller.
    void work_on(Job& job)
    {
        for (;;) {
            const std::size_t index = job.next.fetch_add(1);
            if (index >= job.pieces)
                return;
            std::exception_ptr fault;
            try {
                const std::size_t first = index * job.piece;
                (*job.body)(first, std::min(job.items, first + job.piece));
            } catch (...) {
                fault = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            if (fault && !job.fault)
                job.fault = fault;
            if (++job.finished == job.pieces)
                done_.notify_all();
        }
    }

    void worker()
    {
        engine::set_thread_name("engine-pool");
        std::unique_lock lock(mutex_);
        for (;;) {
            // Pieces are taken outside the lock, so the job found is the one worked on.
            std::shared_ptr<Job> job;
            wake_.wait(lock, [&] { return (job = open_job()) != nullptr; });
            lock.unlock();
            work_on(*job);
            lock.lock();
        }
    }

    std::shared_ptr<Job> open_job() const
    {
        for (const auto& job : jobs_)
            if (job->next.load() < job->pieces)
                return job;
        return nullptr;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<Job>> jobs_;
    std::vector<std::thread> threads_;
};

} // namespace

void parallel_for(std::size_t items, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body)
{
    if (items == 0)
        return;
    Pool& pool = Pool::instance();
    const std::size_t parts = std::min(items / std::max<std::size_t>(grain, 1), (pool.workers() + 1) * 4);
    if (parts <= 1 || pool.workers() == 0) {
        body(0, items);
        return;
    }
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->items = items;
    job->piece = (items + parts - 1) / parts;
    job->pieces = (items + job->piece - 1) / job->piece;
    pool.run(job);
}

} // namespace velqa::engine

extern "C" int32_t engine_parallel_for(uint64_t items, uint64_t grain, EngineRangeFn body, void* context)
{
    return velqa::engine::guarded<int32_t>(ENGINE_FAILED, [&]() -> int32_t {
        if (body == nullptr)
            return ENGINE_FAILED;
        velqa::engine::parallel_for(static_cast<std::size_t>(items), static_cast<std::size_t>(grain),
                                    [&](std::size_t first, std::size_t end) { body(context, first, end); });
        return ENGINE_OK;
    });
}
