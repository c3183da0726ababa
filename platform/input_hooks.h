#pragma once
// Low-level keyboard and mouse input of the whole desktop, and foreground-window changes, as the
// input layer's hook thread needs them: every key and mouse message is offered to a sink that
// decides whether it is swallowed (kept from other programs).
// Threads: start(), run() and every call marked "hook thread" belong to the thread that calls
// run(); wake() and quit() may be called from any thread.

#include <QtGlobal>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velqa::platform {

// Modifier set bits of the input layer: ctrl 1, shift 2, alt 4, win 8.
// Buttons: 0 left, 1 middle, 2 right, 3 x1, 4 x2.
struct HookKey {
    unsigned vk = 0;      // Windows virtual-key code
    bool pressed = false; // also for auto-repeat
};

enum class HookMouseKind { move = 0, press = 1, release = 2, wheel = 3 };

struct HookMouse {
    HookMouseKind kind = HookMouseKind::move;
    unsigned char button = 0;
    int delta = 0; // wheel: +-120 per notch
    bool horizontal = false;
    int x = 0;
    int y = 0;
    quint64 timestamp = 0; // milliseconds
};

// Input that may have to be swallowed; back ends that cannot decide per message after the fact
// (X11) arrange in advance to receive these first. Everything else always reaches its program.
struct HookSwallow {
    struct Key {
        unsigned char modifiers = 0;
        unsigned vk = 0; // 0: any key
        bool any_modifiers = false;
        bool operator==(const Key&) const = default;
    };
    struct Button {
        unsigned char modifiers = 0;
        unsigned char button = 0;
        bool any_modifiers = false;
        bool operator==(const Button&) const = default;
    };
    std::vector<Key> keys;
    std::vector<Button> buttons;
    bool operator==(const HookSwallow&) const = default;
};

class InputHookSink {
  public:
    virtual ~InputHookSink() = default;
    virtual bool on_key(const HookKey& key) = 0;       // true: swallow
    virtual bool on_mouse(const HookMouse& mouse) = 0; // true: swallow
    virtual void on_foreground(quint64 window) = 0;
    virtual void on_wake() = 0; // wake() was called
};

class InputHooks {
  public:
    virtual ~InputHooks() = default;
    virtual bool is_available() const = 0;

    // Hook thread: connect; an error text when this desktop offers no input hooks.
    virtual std::optional<std::string> start() = 0;
    // Hook thread: deliver input and wake-ups to the sink until quit().
    virtual void run(InputHookSink& sink) = 0;
    virtual void wake() = 0;
    virtual void quit() = 0;

    // Hook thread: install or remove the keyboard and mouse hooks / the foreground hook.
    virtual std::optional<std::string> set_input_hooks(bool installed) = 0;
    virtual std::optional<std::string> set_foreground_hook(bool installed) = 0;
    virtual void set_swallow(const HookSwallow& swallow) = 0;

    // Hook thread: whether the key was down before the message being processed.
    virtual bool key_down(unsigned vk) = 0;
    // Hook thread: keep the system from opening a menu after a swallowed Win or Alt chord.
    virtual std::optional<std::string> inject_modifier_mask() = 0;
};

std::unique_ptr<InputHooks> make_input_hooks();

} // namespace velqa::platform
