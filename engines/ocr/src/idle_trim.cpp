/*
 * Calls to used() only push a deadline forward under the lock; the thread in loop() sleeps until
 * that deadline passes, then runs the callback.
 */
#include "idle_trim.h"

#include "engine_frame.hpp"

namespace velqa::ocr {

IdleTrim::IdleTrim(std::chrono::milliseconds delay, std::function<void()> trim)
    : delay_(delay), trim_(std::move(trim)), thread_([this] { loop(); })
{
}

IdleTrim::~IdleTrim()
{
    {
        std::lock_guard hold(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void IdleTrim::used()
{
    {
        std::lock_guard hold(lock_);
        due_ = true;
        at_ = std::chrono::steady_clock::now() + delay_;
    }
    wake_.notify_all();
}

void IdleTrim::loop()
{
    velqa::engine::set_thread_name("ocr-idle-trim");
    std::unique_lock hold(lock_);
    for (;;) {
        wake_.wait(hold, [&] { return stopping_ || due_; });
        if (stopping_)
            return;
        // A use while waiting moves the time on; only a quiet delay ends the wait.
        const auto at = at_;
        // True means stopping or a moved deadline: with a 100 ms delay, uses at 0 and 60 ms trim
        // once, at 160.
        if (wake_.wait_until(hold, at, [&] { return stopping_ || at_ != at; }))
            continue;
        // Cleared before unlocking, so a use arriving during the unlocked trim sets it again and
        // gets its own trim.
        due_ = false;
        hold.unlock();
        trim_();
        hold.lock();
    }
}

} // namespace velqa::ocr
