#include "capture/serial_executor.h"

namespace velqa {

SerialExecutor::SerialExecutor() : worker_([this] { run(); }) {}

SerialExecutor::~SerialExecutor()
{
    stop();
    std::lock_guard lock(mutex_);
    queue_.clear();
}

bool SerialExecutor::on_worker_thread() const
{
    return worker_id_.load() == std::this_thread::get_id();
}

void SerialExecutor::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable() && !on_worker_thread()) {
        worker_.join();
    }
}

void SerialExecutor::run()
{
    worker_id_.store(std::this_thread::get_id());
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
        if (queue_.empty()) {
            return; // stopped and drained
        }
        auto job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        job();
        job = nullptr; // release the job's captures outside the lock too
        lock.lock();
    }
}

} // namespace velqa
