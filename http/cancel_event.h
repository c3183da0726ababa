#pragma once
// The cancellation token of a translation job and the way a thread lends it to every
// http_request made on that thread. Set once, never reset.
// Threads: cancel, is_cancelled and wait_for from any thread; ScopedCancelEvent per thread.

#include <condition_variable>
#include <functional>
#include <mutex>

namespace velqa {

class CancelEvent {
  public:
    CancelEvent() = default;
    CancelEvent(const CancelEvent&) = delete;
    CancelEvent& operator=(const CancelEvent&) = delete;

    void cancel();
    bool is_cancelled() const;
    // Waits up to ms milliseconds (negative counts as 0); true when the event is set.
    bool wait_for(int ms) const;

    // A waiter (an HTTP exchange in flight) to wake when the event is set. Returns a ticket for
    // remove_waker; a waker added after cancel() runs at once.
    int add_waker(std::function<void()> waker);
    void remove_waker(int ticket);

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_ = false;
    int next_ticket_ = 0;
    std::vector<std::pair<int, std::function<void()>>> wakers_;
};

// Makes the given event the calling thread's current cancel event for its lifetime; nests.
class ScopedCancelEvent {
  public:
    explicit ScopedCancelEvent(CancelEvent* event);
    ~ScopedCancelEvent();
    ScopedCancelEvent(const ScopedCancelEvent&) = delete;
    ScopedCancelEvent& operator=(const ScopedCancelEvent&) = delete;

  private:
    CancelEvent* previous_;
};

CancelEvent* current_cancel_event();

} // namespace velqa
