// X11 hotkeys: passive key grabs on the root window of the GUI's own connection, one for every
// Lock/NumLock/ScrollLock variant, each checked (BadAccess: another client holds the chord).
// The key presses arrive in the GUI event loop as "xcb_generic_event_t".

#include "platform/global_hotkeys.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11_keys.h"
#include "platform/linux/x11_root_properties.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace velqa::platform {
namespace {

constexpr std::uint8_t kBadAccess = 10;

class X11GlobalHotkeys : public GlobalHotkeys {
  public:
    X11GlobalHotkeys() : connection_(x11::qt_connection())
    {
        if (!connection_)
            return;
        root_ = x11::root_window(connection_);
        keys_ = std::make_unique<x11::KeyTools>(connection_);
    }

    ~X11GlobalHotkeys() override
    {
        while (!grabs_.empty())
            unregister_hotkey(grabs_.begin()->first);
    }

    bool is_available() const override { return keys_ != nullptr; }
    bool hook_can_take_over() const override { return false; }

    HotkeyResult register_hotkey(int id, unsigned modifiers, unsigned virtual_key) override
    {
        unregister_hotkey(id);
        if (!keys_)
            return HotkeyResult::unavailable;
        const std::vector<xcb_keycode_t> codes = keys_->keycodes_of_vk(virtual_key);
        if (codes.empty())
            return HotkeyResult::invalid;
        // One key code suffices; a key that several codes produce is grabbed on its first.
        const xcb_keycode_t code = codes.front();
        const std::uint16_t base = x11::x_mask_of_hotkey_modifiers(modifiers);
        std::vector<xcb_void_cookie_t> cookies;
        for (std::uint16_t lock : keys_->lock_variants()) {
            cookies.push_back(xcb_grab_key_checked(connection_, 0, root_, base | lock, code, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC));
        }
        bool held = false;
        bool failed = false;
        for (xcb_void_cookie_t cookie : cookies) {
            if (const auto error = x11::check_request(connection_, cookie)) {
                failed = true;
                held = held || error->error_code == kBadAccess;
            }
        }
        Grab grab{code, base};
        if (failed) {
            ungrab(grab);
            return held ? HotkeyResult::held_by_other : HotkeyResult::invalid;
        }
        grabs_[id] = grab;
        return HotkeyResult::registered;
    }

    void unregister_hotkey(int id) override
    {
        const auto it = grabs_.find(id);
        if (it == grabs_.end())
            return;
        const Grab grab = it->second;
        grabs_.erase(it);
        // Another id may still hold the same chord (the availability probe of a held chord).
        for (const auto& [other, g] : grabs_) {
            if (g.code == grab.code && g.modifiers == grab.modifiers)
                return;
        }
        ungrab(grab);
    }

    std::optional<int> hotkey_of_native_event(const QByteArray& event_type, void* message) override
    {
        if (event_type != "xcb_generic_event_t" || !message || !keys_)
            return std::nullopt;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return std::nullopt;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (key->event != root_)
            return std::nullopt;
        const std::uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
        const std::uint16_t state = key->state & relevant;
        for (const auto& [id, grab] : grabs_) {
            if (grab.code == key->detail && grab.modifiers == state)
                return id;
        }
        return std::nullopt;
    }

    // Qt's xcb events carry the X key code as their scan code (the native virtual key is the
    // keysym of the shifted level, no help here); the key map's column 0, group 1 level 1 of
    // the XKB layout, names the key itself.
    std::optional<unsigned> unshifted_virtual_key(quint32 native_scan_code, quint32) const override
    {
        constexpr quint32 kMinKeycode = 8;
        constexpr quint32 kMaxKeycode = 255;
        if (!keys_ || native_scan_code < kMinKeycode || native_scan_code > kMaxKeycode)
            return std::nullopt;
        return keys_->vk_of_keycode(static_cast<xcb_keycode_t>(native_scan_code));
    }

  private:
    struct Grab {
        xcb_keycode_t code = 0;
        std::uint16_t modifiers = 0;
    };

    void ungrab(const Grab& grab)
    {
        for (std::uint16_t lock : keys_->lock_variants())
            xcb_ungrab_key(connection_, grab.code, root_, grab.modifiers | lock);
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    std::unique_ptr<x11::KeyTools> keys_;
    std::map<int, Grab> grabs_;
};

} // namespace

std::unique_ptr<GlobalHotkeys> make_global_hotkeys()
{
    return std::make_unique<X11GlobalHotkeys>();
}

} // namespace velqa::platform
