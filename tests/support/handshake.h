#pragma once
// Two threads meet: one marks a step and the other waits for it, each for a bounded time.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velqa::test {

class Handshake {
  public:
    void mark()
    {
        {
            const std::lock_guard lock(mutex_);
            marked_ = true;
        }
        marked_changed_.notify_all();
    }
    bool wait(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        return marked_changed_.wait_for(lock, limit, [this] { return marked_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable marked_changed_;
    bool marked_ = false;
};

} // namespace velqa::test
