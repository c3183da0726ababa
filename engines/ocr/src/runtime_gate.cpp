/*
 * Counts the callers between enter() and leave() under one mutex, so that close() can wait for
 * zero.
 */
#include "runtime_gate.h"

namespace velqa::ocr {

bool RuntimeGate::enter()
{
    std::lock_guard hold(lock_);
    if (closed_)
        return false;
    ++inside_;
    return true;
}

void RuntimeGate::leave()
{
    std::lock_guard hold(lock_);
    if (--inside_ == 0)
        left_.notify_all();
}

bool RuntimeGate::close(std::chrono::milliseconds wait)
{
    std::unique_lock hold(lock_);
    closed_ = true;
    // The gate stays closed even when the wait runs out with calls still inside.
    return left_.wait_for(hold, wait, [this] { return inside_ == 0; });
}

bool RuntimeGate::closed()
{
    std::lock_guard hold(lock_);
    return closed_;
}

} // namespace velqa::ocr
