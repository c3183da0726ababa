#pragma once
// The platform-independent heart of the input layer: every registration made through the input
// hub, and the decision for each keyboard and mouse message whether it is swallowed.
// Not thread-safe by itself: the input layer calls it only under its engine lock.

#include "platform/input_hooks.h"

#include <QtGlobal>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velqa::input {

// Modifier set bits of the engine (not the Win32 hotkey bits).
inline constexpr unsigned char kCtrl = 1;
inline constexpr unsigned char kShift = 2;
inline constexpr unsigned char kAlt = 4;
inline constexpr unsigned char kWin = 8;

inline constexpr unsigned kVkEscape = 0x1B;
inline constexpr unsigned kVkSnapshot = 0x2C;
inline constexpr unsigned kVkMaskKey = 0xE8;

class Platform {
  public:
    virtual ~Platform() = default;
    virtual bool key_down(unsigned vk) = 0;
    virtual std::optional<std::string> mask_modifier_menu() = 0;
};

struct KeyInput {
    unsigned vk = 0;
    bool pressed = false; // also for auto-repeat
};

enum class MouseKind { move = 0, press = 1, release = 2, wheel = 3 };

struct MouseInput {
    MouseKind kind = MouseKind::move;
    unsigned char button = 0;
    int delta = 0;
    bool horizontal = false;
    int x = 0;
    int y = 0;
    quint64 timestamp = 0;
};

enum class EventKind : int {
    gesture_start = 0,
    gesture_finish = 1,
    gesture_cancel = 2,
    gesture_moved = 3,
    side_button = 4,
    hotkey = 5,
    captured_chord = 6,
    wheel = 7,
    key = 8,
    foreground = 9,
    mouse_button = 10,
    mouse_captured = 11,
    pointer_moved = 12,
    failure = 13,
};

struct Event {
    EventKind kind = EventKind::failure;
    quint64 serial = 0;
    int x = 0;
    int y = 0;
    unsigned char button = 0;
    std::string text;
    unsigned char modifiers = 0;
    unsigned vk = 0;
    int delta = 0;
    bool horizontal = false;
    bool pressed = false;
    quint64 hwnd = 0;
};

using Events = std::vector<Event>;
using Binding = std::pair<unsigned char, unsigned char>; // (modifier set, button)

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
};

struct MouseCapture {
    std::string name;
    Rect bounds;
    std::vector<Rect> exclusions;
    std::vector<Binding> buttons;
};

// What the engine may swallow at this moment, for back ends that must arrange in advance to
// receive input before other programs do. A superset is harmless: the engine still decides for
// each message.
using SwallowPlan = platform::HookSwallow;

class Engine {
  public:
    // Gestures
    bool configure_gestures(std::vector<Binding> bindings, bool enabled, Events& out);
    void set_blocked(bool blocked, Events& out);
    void cancel_gesture(Events& out);
    bool accepts(quint64 n) const;
    std::optional<std::pair<int, int>> take_position(quint64 n);
    bool dragging() const { return gesture_active_; }
    std::optional<Binding> gesture_binding(quint64 n) const;

    // Hook hotkeys and key capture
    bool bind_hotkey(const std::string& id, unsigned char modifiers, unsigned vk);
    void unbind_hotkey(const std::string& id);
    void configure_key_capture(bool enabled);

    // Side buttons, watchers, mouse capture
    void configure_side_buttons(bool enabled, unsigned char swallow_set, bool swallow_all);
    void watch_keys(const std::string& name, std::vector<unsigned> keys);
    void unwatch_keys(const std::string& name);
    void watch_mouse(const std::string& name);
    void unwatch_mouse(const std::string& name);
    std::optional<std::pair<int, int>> take_pointer(const std::string& name);
    void watch_wheel(const std::string& name, std::optional<Rect> rect);
    void unwatch_wheel(const std::string& name);
    void capture_mouse(const std::string& name, std::optional<MouseCapture> capture);
    void watch_foreground(const std::string& name);
    void unwatch_foreground(const std::string& name);

    // Input from the hooks
    bool process_key(const KeyInput& input, Platform& platform, Events& out);
    bool process_mouse(const MouseInput& input, Platform& platform, Events& out);
    void process_foreground(quint64 hwnd, Events& out);

    bool needs_input_hooks() const;
    bool needs_foreground_hook() const;
    bool take_hooks_changed();
    SwallowPlan swallow_plan() const;

    void shutdown(Events& out);
    void failure_reset(const std::string& message, Events& out);

  private:
    struct HookHotkey {
        unsigned vk;
        unsigned char modifiers;
        std::string id;
    };
    struct WheelWatcher {
        std::string name;
        Rect rect;
        bool has_rect;
    };
    struct KeyWatcher {
        std::string name;
        std::vector<unsigned> keys;
    };
    struct MouseWatcher {
        std::string name;
        bool pointer_pending;
    };
    struct CaptureSlot {
        std::string name;
        unsigned char modifiers = 0;
        bool active = false;
    };

    unsigned char current_modifiers(Platform& platform, std::optional<unsigned> excluded = {}) const;
    void register_mask_keys(unsigned char modifiers, Platform& platform);
    void cancel(Events& out);
    void clear_transient_input();

    std::optional<bool> gesture_keys_step(const KeyInput& input, Platform& platform, Events& out);
    std::optional<bool> key_capture_step(const KeyInput& input, Platform& platform, Events& out);
    bool hook_hotkey_step(const KeyInput& input, Platform& platform, Events& out);
    void key_watchers_step(const KeyInput& input, Events& out);
    bool run_key_pipeline(const KeyInput& input, Platform& platform, Events& out);

    std::optional<bool> gesture_mouse_step(const MouseInput& input, Platform& platform, Events& out);
    std::optional<bool> side_button_step(const MouseInput& input, Events& out);
    std::optional<bool> mouse_capture_step(const MouseInput& input, Platform& platform, Events& out);
    void watcher_step(const MouseInput& input, Events& out);
    bool run_mouse_pipeline(const MouseInput& input, Platform& platform, Events& out);

    std::vector<Binding> gesture_bindings_;
    bool gestures_enabled_ = false;
    bool blocked_ = false;
    bool stopped_ = false;
    quint64 gesture_number_ = 0;
    quint64 invalidated_up_to_ = 0;
    bool gesture_active_ = false;
    unsigned char gesture_modifiers_ = 0;
    unsigned char gesture_button_ = 0;
    bool gesture_binding_valid_ = false;
    int pointer_x_ = 0;
    int pointer_y_ = 0;
    quint64 moved_number_ = 0;
    bool move_pending_ = false;
    unsigned char held_buttons_ = 0;
    bool escape_swallowed_ = false;
    std::vector<unsigned> mask_keys_;
    bool side_enabled_ = false;
    unsigned char side_swallow_set_ = 0;
    bool side_swallow_all_ = false;
    unsigned char held_side_buttons_ = 0;
    std::vector<HookHotkey> hook_hotkeys_;
    std::vector<unsigned> pressed_hotkey_keys_;
    bool key_capture_enabled_ = false;
    std::vector<unsigned> captured_keys_;
    std::vector<WheelWatcher> wheel_watchers_;
    std::vector<KeyWatcher> key_watchers_;
    std::vector<MouseWatcher> mouse_watchers_;
    std::optional<MouseCapture> mouse_capture_;
    std::array<CaptureSlot, 5> capture_slots_;
    std::vector<std::string> foreground_watchers_;
    bool hooks_changed_ = false;
};

// The modifier bit of a virtual key (generic, left and right keys), or 0.
unsigned char modifier_bit_of_key(unsigned vk);

} // namespace velqa::input
