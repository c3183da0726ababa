#include "input/hub/input_engine.h"

#include <algorithm>
#include <exception>

namespace velqa::input {
namespace {

struct ModifierRow {
    unsigned char bit;
    unsigned left;
    unsigned right;
};

constexpr ModifierRow kModifierRows[] = {
    {kCtrl, 0xA2, 0xA3},
    {kShift, 0xA0, 0xA1},
    {kAlt, 0xA4, 0xA5},
    {kWin, 0x5B, 0x5C},
};

constexpr unsigned char button_bit(unsigned char button)
{
    return static_cast<unsigned char>(1u << button);
}

template <typename T> bool contains(const std::vector<T>& v, const T& value)
{
    return std::find(v.begin(), v.end(), value) != v.end();
}

template <typename T> void add_unique(std::vector<T>& v, const T& value)
{
    if (!contains(v, value))
        v.push_back(value);
}

template <typename T> bool remove_value(std::vector<T>& v, const T& value)
{
    const auto it = std::find(v.begin(), v.end(), value);
    if (it == v.end())
        return false;
    v.erase(it);
    return true;
}

template <typename T> void remove_named(std::vector<T>& v, const std::string& name)
{
    std::erase_if(v, [&name](const T& item) { return item.name == name; });
}

int bit_count(unsigned char bits)
{
    return __builtin_popcount(bits);
}

bool is_side_button(unsigned char button)
{
    return button == 3 || button == 4;
}

} // namespace

unsigned char modifier_bit_of_key(unsigned vk)
{
    switch (vk) {
    case 0x10:
        return kShift;
    case 0x11:
        return kCtrl;
    case 0x12:
        return kAlt;
    default:
        break;
    }
    for (const ModifierRow& row : kModifierRows) {
        if (vk == row.left || vk == row.right)
            return row.bit;
    }
    return 0;
}

unsigned char Engine::current_modifiers(Platform& platform, std::optional<unsigned> excluded) const
{
    unsigned char bits = 0;
    for (const ModifierRow& row : kModifierRows) {
        for (unsigned vk : {row.left, row.right}) {
            if (excluded && *excluded == vk)
                continue;
            if (platform.key_down(vk))
                bits |= row.bit;
        }
    }
    return bits;
}

void Engine::register_mask_keys(unsigned char modifiers, Platform& platform)
{
    for (const ModifierRow& row : {kModifierRows[3], kModifierRows[2]}) {
        if (!(modifiers & row.bit))
            continue;
        for (unsigned vk : {row.left, row.right}) {
            if (platform.key_down(vk))
                add_unique(mask_keys_, vk);
        }
    }
}

void Engine::cancel(Events& out)
{
    invalidated_up_to_ = gesture_number_;
    move_pending_ = false;
    if (!gesture_active_)
        return;
    gesture_active_ = false;
    Event e;
    e.kind = EventKind::gesture_cancel;
    e.serial = gesture_number_;
    e.x = pointer_x_;
    e.y = pointer_y_;
    out.push_back(std::move(e));
}

void Engine::clear_transient_input()
{
    held_buttons_ = 0;
    escape_swallowed_ = false;
    mask_keys_.clear();
    held_side_buttons_ = 0;
    pressed_hotkey_keys_.clear();
    captured_keys_.clear();
    capture_slots_ = {};
}

// ---- gestures ----

bool Engine::configure_gestures(std::vector<Binding> bindings, bool enabled, Events& out)
{
    std::sort(bindings.begin(), bindings.end());
    bindings.erase(std::unique(bindings.begin(), bindings.end()), bindings.end());
    const bool valid = !bindings.empty() && std::all_of(bindings.begin(), bindings.end(), [](const Binding& b) {
        const int n = bit_count(b.first);
        return n == 1 || n == 2;
    });
    const bool new_enabled = enabled && valid && !stopped_;
    if (!(bindings == gesture_bindings_ && new_enabled))
        cancel(out);
    gesture_bindings_ = std::move(bindings);
    gestures_enabled_ = new_enabled;
    hooks_changed_ = true;
    return valid;
}

void Engine::set_blocked(bool blocked, Events& out)
{
    blocked_ = blocked;
    if (blocked)
        cancel(out);
}

void Engine::cancel_gesture(Events& out)
{
    cancel(out);
}

bool Engine::accepts(quint64 n) const
{
    return !stopped_ && invalidated_up_to_ < n && n <= gesture_number_;
}

std::optional<std::pair<int, int>> Engine::take_position(quint64 n)
{
    if (!move_pending_ || moved_number_ != n)
        return std::nullopt;
    move_pending_ = false;
    return std::make_pair(pointer_x_, pointer_y_);
}

std::optional<Binding> Engine::gesture_binding(quint64 n) const
{
    if (n != gesture_number_ || !gesture_binding_valid_)
        return std::nullopt;
    return Binding{gesture_modifiers_, gesture_button_};
}

// ---- hook hotkeys, key capture ----

bool Engine::bind_hotkey(const std::string& id, unsigned char modifiers, unsigned vk)
{
    unbind_hotkey(id);
    if (modifiers == 0 && vk != kVkSnapshot)
        return false;
    if (modifier_bit_of_key(vk) != 0)
        return false;
    if (stopped_)
        return false;
    hook_hotkeys_.push_back({vk, modifiers, id});
    return true;
}

void Engine::unbind_hotkey(const std::string& id)
{
    std::erase_if(hook_hotkeys_, [&id](const HookHotkey& h) { return h.id == id; });
    hooks_changed_ = true;
}

void Engine::configure_key_capture(bool enabled)
{
    key_capture_enabled_ = enabled && !stopped_;
    hooks_changed_ = true;
}

// ---- side buttons, watchers, capture ----

void Engine::configure_side_buttons(bool enabled, unsigned char swallow_set, bool swallow_all)
{
    side_enabled_ = enabled;
    side_swallow_set_ = swallow_set;
    side_swallow_all_ = swallow_all;
    hooks_changed_ = true;
}

void Engine::watch_keys(const std::string& name, std::vector<unsigned> keys)
{
    remove_named(key_watchers_, name);
    key_watchers_.push_back({name, std::move(keys)});
    hooks_changed_ = true;
}

void Engine::unwatch_keys(const std::string& name)
{
    remove_named(key_watchers_, name);
    hooks_changed_ = true;
}

void Engine::watch_mouse(const std::string& name)
{
    remove_named(mouse_watchers_, name);
    mouse_watchers_.push_back({name, false});
    hooks_changed_ = true;
}

void Engine::unwatch_mouse(const std::string& name)
{
    remove_named(mouse_watchers_, name);
    hooks_changed_ = true;
}

std::optional<std::pair<int, int>> Engine::take_pointer(const std::string& name)
{
    for (MouseWatcher& w : mouse_watchers_) {
        if (w.name == name && w.pointer_pending) {
            w.pointer_pending = false;
            return std::make_pair(pointer_x_, pointer_y_);
        }
    }
    return std::nullopt;
}

void Engine::watch_wheel(const std::string& name, std::optional<Rect> rect)
{
    remove_named(wheel_watchers_, name);
    wheel_watchers_.push_back({name, rect.value_or(Rect{}), rect.has_value()});
    hooks_changed_ = true;
}

void Engine::unwatch_wheel(const std::string& name)
{
    remove_named(wheel_watchers_, name);
    hooks_changed_ = true;
}

void Engine::capture_mouse(const std::string& name, std::optional<MouseCapture> capture)
{
    if (capture) {
        capture->name = name;
        mouse_capture_ = std::move(capture);
    } else if (mouse_capture_ && mouse_capture_->name == name) {
        mouse_capture_.reset();
    }
    hooks_changed_ = true;
}

void Engine::watch_foreground(const std::string& name)
{
    if (contains(foreground_watchers_, name))
        return;
    foreground_watchers_.push_back(name);
    hooks_changed_ = true;
}

void Engine::unwatch_foreground(const std::string& name)
{
    remove_value(foreground_watchers_, name);
    hooks_changed_ = true;
}

// ---- keyboard pipeline ----

std::optional<bool> Engine::gesture_keys_step(const KeyInput& input, Platform& platform, Events& out)
{
    const unsigned char bit = modifier_bit_of_key(input.vk);
    if (input.pressed && gesture_active_ && (bit == kWin || bit == kAlt) && (gesture_modifiers_ & bit))
        add_unique(mask_keys_, input.vk);
    if (!input.pressed && remove_value(mask_keys_, input.vk)) {
        if (auto error = platform.mask_modifier_menu()) {
            Event e;
            e.kind = EventKind::failure;
            e.text = *error;
            out.push_back(std::move(e));
        }
        hooks_changed_ = true;
    }
    if (input.vk == kVkEscape) {
        if (input.pressed && (gesture_active_ || escape_swallowed_)) {
            escape_swallowed_ = true;
            cancel(out);
            return true;
        }
        if (!input.pressed && escape_swallowed_) {
            escape_swallowed_ = false;
            hooks_changed_ = true;
            return true;
        }
    }
    if (!input.pressed && bit != 0 && gesture_active_ && (gesture_modifiers_ & bit)) {
        if (!(current_modifiers(platform, input.vk) & bit))
            cancel(out);
    }
    return std::nullopt;
}

std::optional<bool> Engine::key_capture_step(const KeyInput& input, Platform& platform, Events& out)
{
    if (input.vk == kVkMaskKey)
        return std::nullopt;
    if (!input.pressed) {
        if (remove_value(captured_keys_, input.vk)) {
            hooks_changed_ = true;
            return true;
        }
        return std::nullopt;
    }
    if (contains(captured_keys_, input.vk))
        return true;
    if (!key_capture_enabled_)
        return std::nullopt;
    const unsigned char bit = modifier_bit_of_key(input.vk);
    if (bit != 0) {
        if (input.vk == 0x5B || input.vk == 0x5C)
            add_unique(mask_keys_, input.vk);
        return std::nullopt;
    }
    if (platform.key_down(input.vk))
        return std::nullopt;
    const unsigned char modifiers = current_modifiers(platform);
    if (!(modifiers & kWin) && input.vk != kVkSnapshot)
        return std::nullopt;
    captured_keys_.push_back(input.vk);
    register_mask_keys(modifiers, platform);
    Event e;
    e.kind = EventKind::captured_chord;
    e.modifiers = modifiers;
    e.vk = input.vk;
    out.push_back(std::move(e));
    return true;
}

bool Engine::hook_hotkey_step(const KeyInput& input, Platform& platform, Events& out)
{
    if (!input.pressed) {
        if (remove_value(pressed_hotkey_keys_, input.vk)) {
            hooks_changed_ = true;
            return true;
        }
        return false;
    }
    if (contains(pressed_hotkey_keys_, input.vk))
        return true;
    if (platform.key_down(input.vk))
        return false;
    const unsigned char modifiers = current_modifiers(platform);
    for (const HookHotkey& hotkey : hook_hotkeys_) {
        if (hotkey.vk != input.vk || hotkey.modifiers != modifiers)
            continue;
        pressed_hotkey_keys_.push_back(input.vk);
        register_mask_keys(modifiers, platform);
        Event e;
        e.kind = EventKind::hotkey;
        e.text = hotkey.id;
        out.push_back(std::move(e));
        return true;
    }
    return false;
}

void Engine::key_watchers_step(const KeyInput& input, Events& out)
{
    for (const KeyWatcher& watcher : key_watchers_) {
        if (!contains(watcher.keys, input.vk))
            continue;
        Event e;
        e.kind = EventKind::key;
        e.text = watcher.name;
        e.vk = input.vk;
        e.pressed = input.pressed;
        out.push_back(std::move(e));
    }
}

bool Engine::run_key_pipeline(const KeyInput& input, Platform& platform, Events& out)
{
    std::optional<bool> swallowed = gesture_keys_step(input, platform, out);
    if (!swallowed)
        swallowed = key_capture_step(input, platform, out);
    if (!swallowed)
        swallowed = hook_hotkey_step(input, platform, out);
    key_watchers_step(input, out);
    return swallowed.value_or(false);
}

bool Engine::process_key(const KeyInput& input, Platform& platform, Events& out)
{
    if (stopped_)
        return false;
    try {
        return run_key_pipeline(input, platform, out);
    } catch (const std::exception&) {
        failure_reset("input hook failed", out);
        return false;
    }
}

// ---- mouse pipeline ----

std::optional<bool> Engine::gesture_mouse_step(const MouseInput& input, Platform& platform, Events& out)
{
    const unsigned char bit = button_bit(input.button);
    switch (input.kind) {
    case MouseKind::press: {
        if (held_buttons_ & bit)
            return true;
        if (gesture_active_) {
            held_buttons_ |= bit;
            return true;
        }
        if (!gestures_enabled_ || blocked_)
            return std::nullopt;
        const unsigned char modifiers = current_modifiers(platform);
        if (!contains(gesture_bindings_, Binding{modifiers, input.button}))
            return std::nullopt;
        gesture_modifiers_ = modifiers;
        gesture_button_ = input.button;
        gesture_binding_valid_ = true;
        ++gesture_number_;
        move_pending_ = false;
        gesture_active_ = true;
        held_buttons_ |= bit;
        register_mask_keys(modifiers, platform);
        Event e;
        e.kind = EventKind::gesture_start;
        e.serial = gesture_number_;
        e.x = pointer_x_;
        e.y = pointer_y_;
        out.push_back(std::move(e));
        return true;
    }
    case MouseKind::move:
        if (gesture_active_ && !move_pending_) {
            moved_number_ = gesture_number_;
            move_pending_ = true;
            Event e;
            e.kind = EventKind::gesture_moved;
            e.serial = gesture_number_;
            out.push_back(std::move(e));
        }
        return std::nullopt;
    case MouseKind::release:
        if (!(held_buttons_ & bit))
            return std::nullopt;
        held_buttons_ &= static_cast<unsigned char>(~bit);
        if (gesture_binding_valid_ && input.button == gesture_button_) {
            move_pending_ = false;
            if (gesture_active_) {
                gesture_active_ = false;
                Event e;
                e.kind = EventKind::gesture_finish;
                e.serial = gesture_number_;
                e.x = input.x;
                e.y = input.y;
                out.push_back(std::move(e));
            }
        }
        hooks_changed_ = true;
        return true;
    case MouseKind::wheel:
        if (gesture_active_)
            return true;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> Engine::side_button_step(const MouseInput& input, Events& out)
{
    if (!is_side_button(input.button))
        return std::nullopt;
    const unsigned char bit = button_bit(input.button);
    if (input.kind == MouseKind::press) {
        if (held_side_buttons_ & bit)
            return true;
        if (!side_enabled_)
            return std::nullopt;
        Event e;
        e.kind = EventKind::side_button;
        e.button = input.button;
        out.push_back(std::move(e));
        if (side_swallow_all_ || (side_swallow_set_ & bit)) {
            held_side_buttons_ |= bit;
            return true;
        }
        return std::nullopt;
    }
    if (input.kind == MouseKind::release && (held_side_buttons_ & bit)) {
        held_side_buttons_ &= static_cast<unsigned char>(~bit);
        hooks_changed_ = true;
        return true;
    }
    return std::nullopt;
}

std::optional<bool> Engine::mouse_capture_step(const MouseInput& input, Platform& platform, Events& out)
{
    if (input.kind != MouseKind::press && input.kind != MouseKind::release)
        return std::nullopt;
    if (input.button >= capture_slots_.size())
        return std::nullopt;
    CaptureSlot& slot = capture_slots_[input.button];
    const bool press = input.kind == MouseKind::press;
    if (press && !slot.active) {
        if (!mouse_capture_ || !mouse_capture_->bounds.contains(input.x, input.y))
            return std::nullopt;
        for (const Rect& excluded : mouse_capture_->exclusions) {
            if (excluded.contains(input.x, input.y))
                return std::nullopt;
        }
        const unsigned char modifiers = current_modifiers(platform);
        if (!contains(mouse_capture_->buttons, Binding{modifiers, input.button}))
            return std::nullopt;
        slot = {mouse_capture_->name, modifiers, true};
        register_mask_keys(modifiers, platform);
    } else if (!press && !slot.active) {
        return std::nullopt;
    }
    Event e;
    e.kind = EventKind::mouse_captured;
    e.text = slot.name;
    e.modifiers = slot.modifiers;
    e.button = input.button;
    e.pressed = press;
    e.x = input.x;
    e.y = input.y;
    e.serial = input.timestamp;
    out.push_back(std::move(e));
    if (!press) {
        slot.active = false;
        hooks_changed_ = true;
    }
    return true;
}

void Engine::watcher_step(const MouseInput& input, Events& out)
{
    switch (input.kind) {
    case MouseKind::move:
        for (MouseWatcher& w : mouse_watchers_) {
            if (w.pointer_pending)
                continue;
            w.pointer_pending = true;
            Event e;
            e.kind = EventKind::pointer_moved;
            e.text = w.name;
            out.push_back(std::move(e));
        }
        break;
    case MouseKind::press:
    case MouseKind::release:
        for (const MouseWatcher& w : mouse_watchers_) {
            Event e;
            e.kind = EventKind::mouse_button;
            e.text = w.name;
            e.button = input.button;
            e.pressed = input.kind == MouseKind::press;
            e.x = input.x;
            e.y = input.y;
            out.push_back(std::move(e));
        }
        break;
    case MouseKind::wheel:
        for (const WheelWatcher& w : wheel_watchers_) {
            if (w.has_rect && !w.rect.contains(input.x, input.y))
                continue;
            Event e;
            e.kind = EventKind::wheel;
            e.text = w.name;
            e.x = input.x;
            e.y = input.y;
            e.delta = input.delta;
            e.horizontal = input.horizontal;
            out.push_back(std::move(e));
        }
        break;
    }
}

bool Engine::run_mouse_pipeline(const MouseInput& input, Platform& platform, Events& out)
{
    pointer_x_ = input.x;
    pointer_y_ = input.y;
    std::optional<bool> swallowed = gesture_mouse_step(input, platform, out);
    if (!swallowed)
        swallowed = side_button_step(input, out);
    if (!swallowed)
        swallowed = mouse_capture_step(input, platform, out);
    if (!swallowed)
        watcher_step(input, out);
    return swallowed.value_or(false);
}

bool Engine::process_mouse(const MouseInput& input, Platform& platform, Events& out)
{
    if (stopped_)
        return false;
    try {
        return run_mouse_pipeline(input, platform, out);
    } catch (const std::exception&) {
        failure_reset("input hook failed", out);
        return false;
    }
}

void Engine::process_foreground(quint64 hwnd, Events& out)
{
    if (stopped_ || foreground_watchers_.empty())
        return;
    Event e;
    e.kind = EventKind::foreground;
    e.hwnd = hwnd;
    out.push_back(std::move(e));
}

// ---- housekeeping ----

bool Engine::needs_input_hooks() const
{
    if (stopped_)
        return false;
    const bool slot_active =
        std::any_of(capture_slots_.begin(), capture_slots_.end(), [](const CaptureSlot& s) { return s.active; });
    return gestures_enabled_ || held_buttons_ != 0 || escape_swallowed_ || !mask_keys_.empty() || side_enabled_ ||
           held_side_buttons_ != 0 || !hook_hotkeys_.empty() || !pressed_hotkey_keys_.empty() || key_capture_enabled_ ||
           !captured_keys_.empty() || !wheel_watchers_.empty() || !key_watchers_.empty() || !mouse_watchers_.empty() ||
           mouse_capture_.has_value() || slot_active;
}

bool Engine::needs_foreground_hook() const
{
    return !stopped_ && !foreground_watchers_.empty();
}

bool Engine::take_hooks_changed()
{
    return std::exchange(hooks_changed_, false);
}

SwallowPlan Engine::swallow_plan() const
{
    SwallowPlan plan;
    if (stopped_)
        return plan;
    for (const HookHotkey& h : hook_hotkeys_)
        add_unique(plan.keys, SwallowPlan::Key{h.modifiers, h.vk, false});
    // Escape as it comes while the gesture's modifiers are held, or after they were let go.
    if (gesture_active_ || escape_swallowed_) {
        add_unique(plan.keys, SwallowPlan::Key{gesture_modifiers_, kVkEscape, false});
        add_unique(plan.keys, SwallowPlan::Key{0, kVkEscape, false});
    }
    if (key_capture_enabled_) {
        add_unique(plan.keys, SwallowPlan::Key{kWin, 0, false});
        add_unique(plan.keys, SwallowPlan::Key{0, kVkSnapshot, true});
    }
    if (gestures_enabled_ && !blocked_) {
        for (const Binding& b : gesture_bindings_)
            add_unique(plan.buttons, SwallowPlan::Button{b.first, b.second, false});
    }
    if (side_enabled_) {
        for (unsigned char button : {3, 4}) {
            if (side_swallow_all_ || (side_swallow_set_ & button_bit(button)))
                add_unique(plan.buttons, SwallowPlan::Button{0, button, true});
        }
    }
    if (mouse_capture_) {
        for (const Binding& b : mouse_capture_->buttons)
            add_unique(plan.buttons, SwallowPlan::Button{b.first, b.second, false});
    }
    return plan;
}

void Engine::shutdown(Events& out)
{
    gestures_enabled_ = false;
    cancel(out);
    stopped_ = true;
    side_enabled_ = false;
    hook_hotkeys_.clear();
    key_capture_enabled_ = false;
    clear_transient_input();
    wheel_watchers_.clear();
    key_watchers_.clear();
    mouse_watchers_.clear();
    mouse_capture_.reset();
    foreground_watchers_.clear();
    hooks_changed_ = true;
}

void Engine::failure_reset(const std::string& message, Events& out)
{
    gestures_enabled_ = false;
    side_enabled_ = false;
    hook_hotkeys_.clear();
    key_capture_enabled_ = false;
    cancel(out);
    mouse_capture_.reset();
    clear_transient_input();
    hooks_changed_ = true;
    Event e;
    e.kind = EventKind::failure;
    e.text = message;
    out.push_back(std::move(e));
}

} // namespace velqa::input
