/*
 * Delivers queued messages to a sink on the thread that calls run(), while other threads add
 * messages, ask for a wake or a quit, and switch the hooks. They meet in Shared, under its mutex,
 * and the condition variable there wakes both run() and a test in wait_until().
 */
#include "platform/fake/fake_input_hooks.h"

namespace velqa::platform {

void FakeInputHooks::feed_key(Shared& s, unsigned vk, bool pressed)
{
    std::lock_guard lock(s.mutex);
    s.pending.emplace_back(HookKey{vk, pressed});
    s.changed.notify_all();
}

void FakeInputHooks::feed_mouse(Shared& s, const HookMouse& mouse)
{
    std::lock_guard lock(s.mutex);
    s.pending.emplace_back(mouse);
    s.changed.notify_all();
}

void FakeInputHooks::feed_foreground(Shared& s, quint64 window)
{
    std::lock_guard lock(s.mutex);
    s.pending.emplace_back(window);
    s.changed.notify_all();
}

bool FakeInputHooks::wait_delivered(Shared& s, std::size_t n, std::chrono::milliseconds limit)
{
    // An empty queue is not enough, since an item leaves it before the sink has seen it; the
    // result is added afterwards. Foreground items add no result and do not count towards n.
    return wait_until(
        s, [n](Shared& st) { return st.swallowed.size() >= n && st.pending.empty(); }, limit);
}

void FakeInputHooks::run(InputHookSink& sink)
{
    for (;;) {
        std::unique_lock lock(shared_->mutex);
        shared_->changed.wait(lock, [this] { return shared_->quit || shared_->wake || !shared_->pending.empty(); });
        // Quit wins over everything, so messages still queued stay undelivered. A wake goes ahead
        // of the queue, and several wakes before one pass give a single on_wake().
        if (shared_->quit)
            return;
        if (shared_->wake) {
            shared_->wake = false;
            lock.unlock();
            sink.on_wake();
            continue;
        }
        auto item = shared_->pending.front();
        shared_->pending.pop_front();
        const bool hooks = shared_->input_hooks;
        // The sink is called without the lock, so it may call set_swallow() or quit(), which take
        // the same non-recursive mutex.
        lock.unlock();
        std::optional<bool> swallowed;
        if (const auto* key = std::get_if<HookKey>(&item)) {
            if (hooks)
                swallowed = sink.on_key(*key);
            // Updated after on_key(), so during the first press of a key key_down() still answers
            // false. Keys are tracked even with the input hooks off.
            if (key->pressed)
                down_.insert(key->vk);
            else
                down_.erase(key->vk);
        } else if (const auto* mouse = std::get_if<HookMouse>(&item)) {
            if (hooks)
                swallowed = sink.on_mouse(*mouse);
        } else {
            sink.on_foreground(std::get<quint64>(item));
        }
        lock.lock();
        // With the hooks off the message is still recorded, as false, so wait_delivered() can
        // reach its count.
        if (!std::holds_alternative<quint64>(item))
            shared_->swallowed.push_back(swallowed.value_or(false));
        shared_->changed.notify_all();
    }
}

void FakeInputHooks::wake()
{
    std::lock_guard lock(shared_->mutex);
    shared_->wake = true;
    shared_->changed.notify_all();
}

void FakeInputHooks::quit()
{
    std::lock_guard lock(shared_->mutex);
    shared_->quit = true;
    shared_->changed.notify_all();
}

std::optional<std::string> FakeInputHooks::set_input_hooks(bool installed)
{
    std::lock_guard lock(shared_->mutex);
    // The error affects installing only, and leaves the flag and the install count unchanged.
    if (installed && shared_->input_hook_error)
        return shared_->input_hook_error;
    if (installed)
        ++shared_->input_hook_installs;
    shared_->input_hooks = installed;
    shared_->changed.notify_all();
    return std::nullopt;
}

std::optional<std::string> FakeInputHooks::set_foreground_hook(bool installed)
{
    std::lock_guard lock(shared_->mutex);
    shared_->foreground_hook = installed;
    shared_->changed.notify_all();
    return std::nullopt;
}

void FakeInputHooks::set_swallow(const HookSwallow& swallow)
{
    std::lock_guard lock(shared_->mutex);
    shared_->swallow = swallow;
    shared_->changed.notify_all();
}

std::optional<std::string> FakeInputHooks::inject_modifier_mask()
{
    std::lock_guard lock(shared_->mutex);
    ++shared_->mask_injections;
    return std::nullopt;
}

} // namespace velqa::platform
