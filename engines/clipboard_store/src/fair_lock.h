// The store's lock, handed out in the order it was asked for.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace velqa::clipboard_store {

// A plain mutex lets the thread that releases it take it straight back: a long writer that
// releases it between its steps (an import) would then keep out a capture or, on a single file,
// the history's reads, until it ends. Here every caller gets a ticket and is served in ticket
// order, so whoever waited during a step runs before the next step. Meets the Lockable
// requirements (std::lock_guard, std::unique_lock with std::try_to_lock).
class FairLock {
  public:
    void lock()
    {
        std::unique_lock guard(state_);
        const std::uint64_t ticket = next_++;
        if (ticket == serving_) {
            return;
        }
        ++waiting_;
        waited_ = true;
        turn_.wait(guard, [&] { return serving_ == ticket; });
        --waiting_;
    }

    // Taken only when nobody holds it or waits for it.
    bool try_lock()
    {
        std::lock_guard guard(state_);
        if (next_ != serving_) {
            return false;
        }
        ++next_;
        return true;
    }

    void unlock()
    {
        bool wake = false;
        {
            std::lock_guard guard(state_);
            ++serving_;
            wake = waiting_ > 0;
        }
        if (wake) {
            turn_.notify_all();
        }
    }

    // Whether a caller had to wait for the lock since the last time this was asked.
    bool take_waited()
    {
        std::lock_guard guard(state_);
        return std::exchange(waited_, false);
    }

  private:
    std::mutex state_;
    std::condition_variable turn_;
    std::uint64_t next_ = 0;    // the ticket the next caller draws
    std::uint64_t serving_ = 0; // the ticket that holds the lock, or may take it
    std::uint32_t waiting_ = 0;
    bool waited_ = false;
};

} // namespace velqa::clipboard_store
