// X11 input hooks: XInput2 raw events on the root window of a private connection, read on the
// hook thread. Raw events reach every client that selects them, so they show all input; they
// cannot be withheld from other programs, so whatever the input layer may swallow is also held
// by synchronous passive grabs. A grab freezes its device at the press until this thread tells
// the server to replay the press to its program (not swallowed) or keep it (swallowed).

#include "platform/input_hooks.h"
#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11_keys.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace velqa::platform {
namespace {

template <typename T> x11::Reply<T> own(T* reply)
{
    return x11::take_reply(reply);
}

constexpr int kWheelDelta = 120;

// X buttons 1, 2, 3, 8, 9 are the input layer's left, middle, right, x1, x2.
std::optional<unsigned char> input_button_of_x(std::uint32_t x_button)
{
    switch (x_button) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 8:
        return 3;
    case 9:
        return 4;
    default:
        return std::nullopt;
    }
}

std::uint8_t x_button_of_input(unsigned char button)
{
    constexpr std::uint8_t map[] = {1, 2, 3, 8, 9};
    return button < 5 ? map[button] : 0;
}

class X11InputHooks : public InputHooks {
  public:
    ~X11InputHooks() override
    {
        if (wake_fd_ >= 0)
            ::close(wake_fd_);
    }

    bool is_available() const override { return connection_ != nullptr && xi_opcode_ != 0; }

    std::optional<std::string> start() override
    {
        if (wake_fd_ >= 0)
            ::close(wake_fd_); // a hub made again starts the hooks again
        wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_fd_ < 0)
            return std::string("eventfd failed");
        connection_holder_ = std::make_unique<x11::Connection>();
        connection_ = connection_holder_->get();
        if (!connection_holder_->ok())
            return std::string("cannot connect to the X server");
        root_ = connection_holder_->root();
        const xcb_query_extension_reply_t* xi = xcb_get_extension_data(connection_, &xcb_input_id);
        if (!xi || !xi->present)
            return std::string("XInput2 is not available");
        auto version =
            own(xcb_input_xi_query_version_reply(connection_, xcb_input_xi_query_version(connection_, 2, 2), nullptr));
        if (!version || version->major_version < 2)
            return std::string("XInput2 is not available");
        xi_opcode_ = xi->major_opcode;
        keys_ = std::make_unique<x11::KeyTools>(connection_);
        active_window_atom_ = x11::AtomTable(connection_)[x11::Atom::net_active_window];
        seed_key_state();
        return std::nullopt;
    }

    void run(InputHookSink& sink) override
    {
        sink_ = &sink;
        std::array<pollfd, 2> fds{};
        fds[0] = {xcb_get_file_descriptor(connection_), POLLIN, 0};
        fds[1] = {wake_fd_, POLLIN, 0};
        while (!quit_.load()) {
            drain_events();
            if (quit_.load() || xcb_connection_has_error(connection_))
                break;
            xcb_flush(connection_);
            if (::poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[1].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] ssize_t n = ::read(wake_fd_, &count, sizeof count);
                if (!quit_.load())
                    sink.on_wake();
            }
        }
        sink_ = nullptr;
    }

    void wake() override
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_fd_, &one, sizeof one);
    }

    void quit() override
    {
        quit_.store(true);
        if (wake_fd_ >= 0)
            wake();
    }

    std::optional<std::string> set_input_hooks(bool installed) override
    {
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t mask;
        } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, 0};
        if (installed) {
            selection.mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                             XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
                             XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
        }
        xcb_void_cookie_t cookie = xcb_input_xi_select_events_checked(connection_, root_, 1, &selection.head);
        if (auto error = own(xcb_request_check(connection_, cookie)))
            return "XISelectEvents failed (error " + std::to_string(error->error_code) + ")";
        if (installed)
            seed_key_state();
        return std::nullopt;
    }

    std::optional<std::string> set_foreground_hook(bool installed) override
    {
        const std::uint32_t mask = installed ? XCB_EVENT_MASK_PROPERTY_CHANGE : 0;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        if (installed)
            last_active_window_ = read_active_window();
        return std::nullopt;
    }

    // Only the grabs that change are touched: an active grab must not be disturbed.
    void set_swallow(const HookSwallow& swallow) override
    {
        std::set<KeyGrab> keys;
        for (const HookSwallow::Key& key : swallow.keys)
            add_key_grabs(key, keys);
        std::set<ButtonGrab> buttons;
        for (const HookSwallow::Button& button : swallow.buttons)
            add_button_grabs(button, buttons);
        for (auto it = key_grabs_.begin(); it != key_grabs_.end();) {
            if (keys.count(*it)) {
                ++it;
                continue;
            }
            xcb_ungrab_key(connection_, it->first, root_, it->second);
            it = key_grabs_.erase(it);
        }
        for (auto it = button_grabs_.begin(); it != button_grabs_.end();) {
            if (buttons.count(*it)) {
                ++it;
                continue;
            }
            xcb_ungrab_button(connection_, it->first, root_, it->second);
            it = button_grabs_.erase(it);
        }
        for (const KeyGrab& grab : keys) {
            if (!key_grabs_.count(grab) && grab_key(grab))
                key_grabs_.insert(grab);
        }
        for (const ButtonGrab& grab : buttons) {
            if (!button_grabs_.count(grab) && grab_button(grab))
                button_grabs_.insert(grab);
        }
        xcb_flush(connection_);
    }

    bool key_down(unsigned vk) override
    {
        for (std::size_t code = 0; code < key_down_.size(); ++code) {
            if (key_down_[code] && keycode_vk_[code] == vk)
                return true;
        }
        return false;
    }

    // The menu the mask key keeps away exists only on Windows.
    std::optional<std::string> inject_modifier_mask() override { return std::nullopt; }

  private:
    // The key map shows the keys down at this moment; later the state follows the raw events,
    // since a hook must see a key as up while its own press is processed.
    void seed_key_state()
    {
        keycode_vk_.fill(0);
        for (unsigned code = 8; code < 256; ++code)
            keycode_vk_[code] = keys_->vk_of_keycode(static_cast<xcb_keycode_t>(code)).value_or(0);
        key_down_.fill(false);
        auto map = own(xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr));
        if (!map)
            return;
        for (unsigned code = 0; code < 256; ++code)
            key_down_[code] = (map->keys[code / 8] >> (code % 8)) & 1;
    }

    using KeyGrab = std::pair<xcb_keycode_t, std::uint16_t>;
    using ButtonGrab = std::pair<std::uint8_t, std::uint16_t>;

    std::vector<std::uint16_t> modifier_variants(unsigned char modifiers, bool any) const
    {
        if (any)
            return {XCB_MOD_MASK_ANY};
        std::vector<std::uint16_t> variants;
        const std::uint16_t base = x11::x_mask_of_input_modifiers(modifiers);
        for (std::uint16_t lock : keys_->lock_variants())
            variants.push_back(base | lock);
        return variants;
    }

    void add_key_grabs(const HookSwallow::Key& key, std::set<KeyGrab>& out) const
    {
        std::vector<xcb_keycode_t> codes;
        if (key.vk == 0)
            codes.push_back(XCB_GRAB_ANY);
        else
            codes = keys_->keycodes_of_vk(key.vk);
        for (xcb_keycode_t code : codes) {
            for (std::uint16_t mods : modifier_variants(key.modifiers, key.any_modifiers))
                out.emplace(code, mods);
        }
    }

    void add_button_grabs(const HookSwallow::Button& button, std::set<ButtonGrab>& out) const
    {
        const std::uint8_t x_button = x_button_of_input(button.button);
        if (x_button == 0)
            return;
        for (std::uint16_t mods : modifier_variants(button.modifiers, button.any_modifiers))
            out.emplace(x_button, mods);
    }

    // A grab another client holds already cannot be taken: that input then stays visible only.
    bool grab_key(const KeyGrab& grab)
    {
        xcb_void_cookie_t c = xcb_grab_key_checked(connection_, 0, root_, grab.second, grab.first, XCB_GRAB_MODE_SYNC,
                                                   XCB_GRAB_MODE_SYNC);
        return !own(xcb_request_check(connection_, c));
    }

    bool grab_button(const ButtonGrab& grab)
    {
        xcb_void_cookie_t c = xcb_grab_button_checked(
            connection_, 0, root_,
            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
            XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_SYNC, XCB_NONE, XCB_NONE, grab.first, grab.second);
        return !own(xcb_request_check(connection_, c));
    }

    std::pair<int, int> pointer_position()
    {
        auto reply = own(xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
        if (!reply)
            return {last_x_, last_y_};
        last_x_ = reply->root_x;
        last_y_ = reply->root_y;
        return {last_x_, last_y_};
    }

    quint64 read_active_window()
    {
        auto reply = own(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, active_window_atom_, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return 0;
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    }

    void drain_events()
    {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
            auto event = own(raw);
            handle(event.get());
        }
    }

    // Raw events stop while this client's own grab is active; the grab's core events carry the
    // input then. Where both report one server event (same time), the second is not processed
    // again: each entry pairs with at most one event of the other source.
    enum class Seen : std::uint8_t { key_press, key_release, button_press, button_release, move };
    enum class Source : std::uint8_t { raw, core };

    std::optional<bool> already_processed(Seen kind, std::uint32_t detail, std::uint32_t time, Source source)
    {
        for (Processed& p : processed_) {
            if (p.valid && p.source != source && p.kind == kind && p.detail == detail && p.time == time) {
                p.valid = false;
                return p.swallowed;
            }
        }
        return std::nullopt;
    }

    void remember(Seen kind, std::uint32_t detail, std::uint32_t time, bool swallowed, Source source)
    {
        processed_[next_processed_] = {kind, detail, time, swallowed, true, source};
        next_processed_ = (next_processed_ + 1) % processed_.size();
    }

    bool key_event(std::uint32_t code, bool pressed, std::uint32_t time, Source source)
    {
        code &= 0xff;
        const Seen kind = pressed ? Seen::key_press : Seen::key_release;
        if (auto done = already_processed(kind, code, time, source))
            return *done;
        const unsigned vk = keycode_vk_[code];
        const bool swallowed = vk != 0 && sink_->on_key({vk, pressed});
        key_down_[code] = pressed;
        remember(kind, code, time, swallowed, source);
        return swallowed;
    }

    bool button_event(std::uint32_t x_button, bool pressed, std::uint32_t time, Source source)
    {
        const Seen kind = pressed ? Seen::button_press : Seen::button_release;
        if (auto done = already_processed(kind, x_button, time, source))
            return *done;
        const bool swallowed = deliver_button(x_button, pressed, time);
        remember(kind, x_button, time, swallowed, source);
        return swallowed;
    }

    void motion_event(std::uint32_t time, std::optional<std::pair<int, int>> position, Source source)
    {
        if (already_processed(Seen::move, 0, time, source))
            return;
        const auto [x, y] = position ? *position : pointer_position();
        last_x_ = x;
        last_y_ = y;
        sink_->on_mouse({HookMouseKind::move, 0, 0, false, x, y, time});
        remember(Seen::move, 0, time, false, source);
    }

    void handle(xcb_generic_event_t* event)
    {
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_GE_GENERIC) {
            handle_xi(reinterpret_cast<xcb_ge_generic_event_t*>(event));
            return;
        }
        if (type == XCB_PROPERTY_NOTIFY) {
            handle_property(reinterpret_cast<xcb_property_notify_event_t*>(event));
            return;
        }
        if (type == XCB_MAPPING_NOTIFY) {
            seed_key_state();
            return;
        }
        if (!sink_)
            return;
        switch (type) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            const auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
            const bool swallowed = key_event(e->detail, type == XCB_KEY_PRESS, e->time, Source::core);
            if (type == XCB_KEY_PRESS)
                thaw(swallowed, XCB_ALLOW_REPLAY_KEYBOARD, XCB_ALLOW_ASYNC_POINTER, e->time);
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
            last_x_ = e->root_x;
            last_y_ = e->root_y;
            const bool swallowed = button_event(e->detail, type == XCB_BUTTON_PRESS, e->time, Source::core);
            if (type == XCB_BUTTON_PRESS)
                thaw(swallowed, XCB_ALLOW_REPLAY_POINTER, XCB_ALLOW_ASYNC_KEYBOARD, e->time);
            break;
        }
        case XCB_MOTION_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            motion_event(e->time, std::make_pair(int(e->root_x), int(e->root_y)), Source::core);
            break;
        }
        default:
            break;
        }
        xcb_flush(connection_);
    }

    // A press that activated one of the synchronous grabs has frozen keyboard and pointer (both,
    // so that input after it keeps its order). Swallowed: keep the grab; else replay the press
    // to its program. Outside a freeze these requests have no effect.
    void thaw(bool swallowed, std::uint8_t replay, std::uint8_t other, std::uint32_t time)
    {
        // Each device on its own, the grabbing one first: the server's AsyncBoth leaves them
        // frozen here.
        const std::uint8_t own_async =
            replay == XCB_ALLOW_REPLAY_KEYBOARD ? XCB_ALLOW_ASYNC_KEYBOARD : XCB_ALLOW_ASYNC_POINTER;
        xcb_allow_events(connection_, swallowed ? own_async : replay, time);
        xcb_allow_events(connection_, other, time);
    }

    void handle_property(const xcb_property_notify_event_t* e)
    {
        if (e->atom != active_window_atom_ || !sink_)
            return;
        const quint64 window = read_active_window();
        if (window != last_active_window_) {
            last_active_window_ = window;
            sink_->on_foreground(window);
        }
    }

    void handle_xi(xcb_ge_generic_event_t* event)
    {
        if (event->extension != xi_opcode_ || !sink_)
            return;
        switch (event->event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
        case XCB_INPUT_RAW_KEY_RELEASE: {
            const auto* e = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event);
            key_event(e->detail, event->event_type == XCB_INPUT_RAW_KEY_PRESS, e->time, Source::raw);
            break;
        }
        case XCB_INPUT_RAW_BUTTON_PRESS:
        case XCB_INPUT_RAW_BUTTON_RELEASE: {
            const auto* e = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
            button_event(e->detail, event->event_type == XCB_INPUT_RAW_BUTTON_PRESS, e->time, Source::raw);
            break;
        }
        case XCB_INPUT_RAW_MOTION:
            motion_event(reinterpret_cast<xcb_input_raw_motion_event_t*>(event)->time, std::nullopt, Source::raw);
            break;
        default:
            break;
        }
    }

    bool deliver_button(std::uint32_t x_button, bool pressed, std::uint32_t time)
    {
        const auto [x, y] = pointer_position();
        if (x_button >= 4 && x_button <= 7) {
            if (!pressed)
                return false;
            HookMouse wheel{HookMouseKind::wheel, 0, 0, x_button >= 6, x, y, time};
            wheel.delta = (x_button == 4 || x_button == 7) ? kWheelDelta : -kWheelDelta;
            return sink_->on_mouse(wheel);
        }
        const std::optional<unsigned char> button = input_button_of_x(x_button);
        if (!button)
            return false;
        return sink_->on_mouse(
            {pressed ? HookMouseKind::press : HookMouseKind::release, *button, 0, false, x, y, time});
    }

    struct Processed {
        Seen kind = Seen::move;
        std::uint32_t detail = 0;
        std::uint32_t time = 0;
        bool swallowed = false;
        bool valid = false;
        Source source = Source::raw;
    };

    std::unique_ptr<x11::Connection> connection_holder_; // made by start(), on the hook thread
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    std::uint8_t xi_opcode_ = 0;
    std::unique_ptr<x11::KeyTools> keys_;
    xcb_atom_t active_window_atom_ = XCB_ATOM_NONE;
    quint64 last_active_window_ = 0;
    int wake_fd_ = -1;
    std::atomic<bool> quit_{false};
    InputHookSink* sink_ = nullptr;
    std::array<unsigned, 256> keycode_vk_{};
    std::array<bool, 256> key_down_{};
    std::set<KeyGrab> key_grabs_;
    std::set<ButtonGrab> button_grabs_;
    std::array<Processed, 16> processed_{};
    std::size_t next_processed_ = 0;
    int last_x_ = 0;
    int last_y_ = 0;
};

} // namespace

std::unique_ptr<InputHooks> make_input_hooks()
{
    return std::make_unique<X11InputHooks>();
}

} // namespace velqa::platform
