/*
 * Sets a flag once under a mutex and ends waits in two ways: the condition variable releases
 * wait_for, and stored callbacks wake waiters that block elsewhere. A thread-local pointer lends
 * an event to code on the same thread.
 */
#include "http/cancel_event.h"

#include <chrono>

namespace velqa {

namespace {
thread_local CancelEvent* t_current = nullptr;
} // namespace

void CancelEvent::cancel()
{
    {
        // Wakers run under the lock so that remove_waker cannot return while one still runs.
        std::lock_guard lock(mutex_);
        if (set_) {
            return;
        }
        set_ = true;
        // A waker must not call back into this event: the mutex is not recursive.
        for (auto& [ticket, waker] : wakers_) {
            waker();
        }
    }
    changed_.notify_all();
}

bool CancelEvent::is_cancelled() const
{
    std::lock_guard lock(mutex_);
    return set_;
}

bool CancelEvent::wait_for(int ms) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms), [this] { return set_; });
}

int CancelEvent::add_waker(std::function<void()> waker)
{
    std::lock_guard lock(mutex_);
    const int ticket = next_ticket_++;
    // Already set: the waker is not stored, and removing its ticket later does nothing.
    if (set_) {
        waker();
        return ticket;
    }
    wakers_.emplace_back(ticket, std::move(waker));
    return ticket;
}

void CancelEvent::remove_waker(int ticket)
{
    std::lock_guard lock(mutex_);
    std::erase_if(wakers_, [ticket](const auto& entry) { return entry.first == ticket; });
}

ScopedCancelEvent::ScopedCancelEvent(CancelEvent* event) : previous_(t_current)
{
    t_current = event;
}

ScopedCancelEvent::~ScopedCancelEvent()
{
    // Nested scopes must end in reverse order, on the thread that opened them.
    t_current = previous_;
}

CancelEvent* current_cancel_event()
{
    return t_current;
}

} // namespace velqa
