#pragma once
// The shared state of the input layer: the engine under its lock, the queue of engine events
// for the hub's event thread, and the hook thread that runs the platform's input hooks only
// while the engine needs them and feeds every message into the engine.
// Threads: run_job from any thread; pop_event from the hub's event thread; the hook thread is
// owned here. Lock order: lifecycle, engine, queue.

#include "input/hub/input_engine.h"
#include "platform/input_hooks.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace velqa::input {

class InputLayer {
  public:
    using Job = std::function<void(Engine&, Events&)>;

    // Starts the hook thread and returns once it runs. Throws std::runtime_error
    // "only one input hub may exist per process" while another layer runs.
    explicit InputLayer(std::shared_ptr<platform::InputHooks> hooks);
    ~InputLayer();
    InputLayer(const InputLayer&) = delete;
    InputLayer& operator=(const InputLayer&) = delete;

    void run_job(const Job& job);
    // Negative limit: wait without time limit. Nothing once stopped and drained.
    std::optional<Event> pop_event(std::chrono::milliseconds limit = std::chrono::milliseconds(-1));
    void stop();

    bool hooks_installed() const { return hooks_installed_.load(); }
    void set_own_input_tag(quint64 tag) { own_input_tag_.store(tag); }
    quint64 own_input_tag() const { return own_input_tag_.load(); }

  private:
    class Sink;
    class HookPlatform;

    void hook_thread_main(std::promise<int>& started);
    void reconfigure();
    void publish_locked(Events& events); // engine lock held
    void after_engine_call(bool events_produced, bool hooks_changed);
    bool process_input(bool may_change_swallow, const std::function<bool(Engine&, Platform&, Events&)>& engine_call);
    bool process_key(const platform::HookKey& key);
    bool process_mouse(const platform::HookMouse& mouse);
    void process_foreground(quint64 window);
    void publish_failure(const std::string& message);
    void refresh_swallow();

    std::mutex engine_mutex_;
    Engine engine_;
    std::mutex queue_mutex_;
    std::condition_variable queue_signal_;
    std::deque<Event> queue_;
    bool stopping_ = false;
    std::atomic<quint64> own_input_tag_{0};
    std::atomic<bool> hook_thread_running_{false};
    std::atomic<bool> hooks_installed_{false};
    std::mutex lifecycle_mutex_;
    std::shared_ptr<platform::InputHooks> hooks_;
    std::thread hook_thread_;

    // Hook thread only
    bool in_processing_ = false;
    bool foreground_installed_ = false;
    std::optional<platform::HookSwallow> applied_swallow_;
    std::optional<std::chrono::steady_clock::time_point> last_install_failure_;
};

} // namespace velqa::input
