#include "input/hub/input_layer.h"

#include "platform/base/thread_names.h"

#include <future>
#include <stdexcept>

namespace velqa::input {
namespace {

std::atomic<bool> g_layer_exists{false};

// A failed installation is not retried at once: the failure reset marks the hooks as changed,
// which would otherwise repeat the attempt and its failure signal without pause.
constexpr auto kInstallRetryPause = std::chrono::seconds(2);

} // namespace

class InputLayer::HookPlatform : public Platform {
  public:
    explicit HookPlatform(platform::InputHooks& hooks) : hooks_(hooks) {}
    bool key_down(unsigned vk) override { return hooks_.key_down(vk); }
    std::optional<std::string> mask_modifier_menu() override
    {
        mask_requested = true;
        return std::nullopt;
    }
    bool mask_requested = false;

  private:
    platform::InputHooks& hooks_;
};

class InputLayer::Sink : public platform::InputHookSink {
  public:
    explicit Sink(InputLayer& layer) : layer_(layer) {}
    bool on_key(const platform::HookKey& key) override { return layer_.process_key(key); }
    bool on_mouse(const platform::HookMouse& mouse) override { return layer_.process_mouse(mouse); }
    void on_foreground(quint64 window) override { layer_.process_foreground(window); }
    void on_wake() override { layer_.reconfigure(); }

  private:
    InputLayer& layer_;
};

InputLayer::InputLayer(std::shared_ptr<platform::InputHooks> hooks) : hooks_(std::move(hooks))
{
    if (g_layer_exists.exchange(true))
        throw std::runtime_error("only one input hub may exist per process");
    try {
        std::promise<int> started;
        std::future<int> ready = started.get_future();
        hook_thread_ = std::thread([this, &started] { hook_thread_main(started); });
        ready.get();
    } catch (const std::exception& e) {
        if (hook_thread_.joinable()) {
            hooks_->quit();
            hook_thread_.join();
        }
        g_layer_exists.store(false);
        throw std::runtime_error(e.what());
    }
}

InputLayer::~InputLayer()
{
    stop();
}

void InputLayer::hook_thread_main(std::promise<int>& started)
{
    platform::set_current_thread_name(QStringLiteral("velqa-input-hook"));
    const std::optional<std::string> error = hooks_->start();
    hook_thread_running_.store(!error);
    started.set_value(1);
    if (error) {
        publish_failure(*error);
        return;
    }
    reconfigure();
    Sink sink(*this);
    hooks_->run(sink);
    if (hooks_installed_.load()) {
        hooks_->set_swallow({});
        hooks_->set_input_hooks(false);
    }
    hooks_installed_.store(false);
    if (foreground_installed_)
        hooks_->set_foreground_hook(false);
    foreground_installed_ = false;
    hook_thread_running_.store(false);
}

void InputLayer::publish_locked(Events& events)
{
    if (events.empty())
        return;
    std::lock_guard queue_lock(queue_mutex_);
    if (stopping_)
        return;
    for (Event& e : events)
        queue_.push_back(std::move(e));
}

void InputLayer::after_engine_call(bool events_produced, bool hooks_changed)
{
    if (events_produced)
        queue_signal_.notify_one();
    if (hooks_changed && hook_thread_running_.load())
        hooks_->wake();
}

void InputLayer::run_job(const Job& job)
{
    bool produced = false;
    bool changed = false;
    {
        std::lock_guard lock(engine_mutex_);
        Events events;
        job(engine_, events);
        produced = !events.empty();
        publish_locked(events);
        changed = engine_.take_hooks_changed();
    }
    after_engine_call(produced, changed);
}

void InputLayer::publish_failure(const std::string& message)
{
    run_job([&message](Engine&, Events& out) {
        Event e;
        e.kind = EventKind::failure;
        e.text = message;
        out.push_back(std::move(e));
    });
}

std::optional<Event> InputLayer::pop_event(std::chrono::milliseconds limit)
{
    std::unique_lock lock(queue_mutex_);
    const auto ready = [this] { return !queue_.empty() || stopping_; };
    if (limit.count() < 0)
        queue_signal_.wait(lock, ready);
    else
        queue_signal_.wait_for(lock, limit, ready);
    if (queue_.empty())
        return std::nullopt;
    Event e = std::move(queue_.front());
    queue_.pop_front();
    return e;
}

void InputLayer::reconfigure()
{
    bool need_input = false;
    bool need_foreground = false;
    {
        std::lock_guard lock(engine_mutex_);
        need_input = engine_.needs_input_hooks();
        need_foreground = engine_.needs_foreground_hook();
    }
    if (!need_input && hooks_installed_.load()) {
        hooks_->set_swallow({});
        applied_swallow_.reset();
        hooks_->set_input_hooks(false);
        hooks_installed_.store(false);
    }
    bool touch_foreground = true;
    if (need_input && !hooks_installed_.load()) {
        const auto now = std::chrono::steady_clock::now();
        if (!last_install_failure_ || now - *last_install_failure_ >= kInstallRetryPause) {
            if (auto error = hooks_->set_input_hooks(true)) {
                last_install_failure_ = now;
                touch_foreground = false;
                const std::string message = *error;
                run_job([&message](Engine& engine, Events& out) { engine.failure_reset(message, out); });
            } else {
                last_install_failure_.reset();
                // Installed once the swallowing is in place too.
                refresh_swallow();
                hooks_installed_.store(true);
            }
        }
    }
    if (hooks_installed_.load())
        refresh_swallow();
    if (!touch_foreground)
        return;
    if (!need_foreground && foreground_installed_) {
        hooks_->set_foreground_hook(false);
        foreground_installed_ = false;
    } else if (need_foreground && !foreground_installed_) {
        if (auto error = hooks_->set_foreground_hook(true))
            publish_failure(*error);
        else
            foreground_installed_ = true;
    }
}

void InputLayer::refresh_swallow()
{
    platform::HookSwallow plan;
    {
        std::lock_guard lock(engine_mutex_);
        plan = engine_.swallow_plan();
    }
    if (applied_swallow_ && *applied_swallow_ == plan)
        return;
    hooks_->set_swallow(plan);
    applied_swallow_ = std::move(plan);
}

bool InputLayer::process_input(bool may_change_swallow,
                               const std::function<bool(Engine&, Platform&, Events&)>& engine_call)
{
    if (in_processing_)
        return false;
    in_processing_ = true;
    HookPlatform platform(*hooks_);
    bool swallowed = false;
    bool produced = false;
    bool changed = false;
    {
        std::lock_guard lock(engine_mutex_);
        Events events;
        swallowed = engine_call(engine_, platform, events);
        produced = !events.empty();
        publish_locked(events);
        changed = engine_.take_hooks_changed();
    }
    in_processing_ = false;
    // Grabs first: a listener told of a gesture start may count on Escape being held already.
    if (may_change_swallow)
        refresh_swallow();
    after_engine_call(produced, changed);
    if (platform.mask_requested) {
        if (auto error = hooks_->inject_modifier_mask())
            publish_failure(*error);
    }
    return swallowed;
}

bool InputLayer::process_key(const platform::HookKey& key)
{
    const KeyInput input{key.vk, key.pressed};
    return process_input(true, [&input](Engine& engine, Platform& platform, Events& out) {
        return engine.process_key(input, platform, out);
    });
}

bool InputLayer::process_mouse(const platform::HookMouse& mouse)
{
    MouseInput input;
    input.kind = static_cast<MouseKind>(mouse.kind);
    input.button = mouse.button;
    input.delta = mouse.delta;
    input.horizontal = mouse.horizontal;
    input.x = mouse.x;
    input.y = mouse.y;
    input.timestamp = mouse.timestamp;
    // Moves never change what may be swallowed; presses and releases can (a gesture starts).
    const bool may_change = input.kind == MouseKind::press || input.kind == MouseKind::release;
    return process_input(may_change, [&input](Engine& engine, Platform& platform, Events& out) {
        return engine.process_mouse(input, platform, out);
    });
}

void InputLayer::process_foreground(quint64 window)
{
    if (in_processing_)
        return;
    run_job([window](Engine& engine, Events& out) { engine.process_foreground(window, out); });
}

void InputLayer::stop()
{
    std::lock_guard lifecycle(lifecycle_mutex_);
    run_job([](Engine& engine, Events& out) { engine.shutdown(out); });
    {
        std::lock_guard queue_lock(queue_mutex_);
        stopping_ = true;
    }
    queue_signal_.notify_all();
    if (hook_thread_.joinable()) {
        hooks_->quit();
        hook_thread_.join();
        g_layer_exists.store(false);
    }
}

} // namespace velqa::input
