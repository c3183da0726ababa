#pragma once
// A scripted double of platform::InputHooks: tests feed key and mouse messages from their own
// thread; the hook thread delivers them to the sink and records whether each was swallowed.
// Key-down state follows the fed keys, as a low-level hook sees it (before the current message).

#include "platform/input_hooks.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <variant>

namespace velqa::platform {

class FakeInputHooks : public InputHooks {
  public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::variant<HookKey, HookMouse, quint64>> pending;
        std::vector<bool> swallowed; // one per delivered key or mouse message
        bool input_hooks = false;
        bool foreground_hook = false;
        HookSwallow swallow;
        int mask_injections = 0;
        int input_hook_installs = 0;
        std::optional<std::string> input_hook_error; // returned by set_input_hooks(true)
        bool quit = false;
        bool wake = false;
    };

    explicit FakeInputHooks(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    // Test side
    static void feed_key(Shared& s, unsigned vk, bool pressed);
    static void feed_mouse(Shared& s, const HookMouse& mouse);
    static void feed_foreground(Shared& s, quint64 window);
    // Waits until n messages were delivered (bounded); false on time-out.
    static bool wait_delivered(Shared& s, std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5));
    template <typename Pred>
    static bool wait_until(Shared& s, Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::unique_lock lock(s.mutex);
        return s.changed.wait_for(lock, limit, [&] { return pred(s); });
    }

    bool is_available() const override { return true; }
    std::optional<std::string> start() override { return std::nullopt; }
    void run(InputHookSink& sink) override;
    void wake() override;
    void quit() override;
    std::optional<std::string> set_input_hooks(bool installed) override;
    std::optional<std::string> set_foreground_hook(bool installed) override;
    void set_swallow(const HookSwallow& swallow) override;
    bool key_down(unsigned vk) override { return down_.count(vk) != 0; }
    std::optional<std::string> inject_modifier_mask() override;

  private:
    std::shared_ptr<Shared> shared_;
    std::set<unsigned> down_; // hook thread
};

} // namespace velqa::platform
