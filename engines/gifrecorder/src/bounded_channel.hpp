// A channel of fixed capacity between one sending thread and one receiving thread: send blocks
// while full and gives up once the receiver has closed; receive never blocks. The one sender may
// wait for room first and then send that many values without blocking.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace velqa::gif_engine {

template <class T> class BoundedChannel {
  public:
    explicit BoundedChannel(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

    // False when the receiver has closed (the value is dropped).
    bool send(T value)
    {
        std::unique_lock lock(lock_);
        room_.wait(lock, [&] { return closed_ || queue_.size() < capacity_; });
        if (closed_)
            return false;
        queue_.push_back(std::move(value));
        return true;
    }

    // Blocks until at least `wanted` values fit (at most the capacity) or the receiver has closed;
    // the free room then, 0 once closed.
    std::size_t wait_for_room(std::size_t wanted)
    {
        wanted = std::clamp<std::size_t>(wanted, 1, capacity_);
        std::unique_lock lock(lock_);
        room_.wait(lock, [&] { return closed_ || capacity_ - queue_.size() >= wanted; });
        return closed_ ? 0 : capacity_ - queue_.size();
    }

    std::size_t capacity() const { return capacity_; }

    std::optional<T> try_receive()
    {
        const std::lock_guard lock(lock_);
        if (queue_.empty())
            return std::nullopt;
        T value = std::move(queue_.front());
        queue_.pop_front();
        room_.notify_one();
        return value;
    }

    bool empty() const
    {
        const std::lock_guard lock(lock_);
        return queue_.empty();
    }

    // The receiver lets go: queued values are dropped and a blocked send returns.
    void close()
    {
        const std::lock_guard lock(lock_);
        closed_ = true;
        queue_.clear();
        room_.notify_all();
    }

  private:
    const std::size_t capacity_;
    mutable std::mutex lock_;
    std::condition_variable room_;
    std::deque<T> queue_;
    bool closed_ = false;
};

} // namespace velqa::gif_engine
