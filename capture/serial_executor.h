#pragma once
// One dedicated thread that runs submitted jobs strictly in order, a future per job. Owners use it
// to keep every call into a single-threaded engine object on the same thread.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace velqa {

// Thread ownership: any thread may submit; jobs run only on the executor's own worker thread.
class SerialExecutor {
  public:
    SerialExecutor();
    ~SerialExecutor();
    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    // The future is not valid once the executor has been stopped; the callable is then dropped unrun.
    template <class F> auto submit(F&& f) -> std::future<std::invoke_result_t<std::decay_t<F>>>
    {
        using Result = std::invoke_result_t<std::decay_t<F>>;
        auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(f));
        auto future = task->get_future();
        {
            std::lock_guard lock(mutex_);
            if (stopped_) {
                return {};
            }
            queue_.emplace_back([task] { (*task)(); });
        }
        wake_.notify_one();
        return future;
    }

    // True only on the worker, so that owners can run a job body inline instead of waiting on it.
    bool on_worker_thread() const;

    // Refuses new jobs, lets the queue drain and joins the worker (unless called from the worker).
    void stop();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopped_ = false;
    std::atomic<std::thread::id> worker_id_{};
    std::thread worker_;
};

} // namespace velqa
