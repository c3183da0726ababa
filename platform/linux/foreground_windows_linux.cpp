// The paste target's window on X11, on a private connection: EWMH properties for the foreground,
// the window's kind and state, the window manager's activation message, and XTest keys.
#include "platform/foreground_windows.h"

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11_keys.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace velqa::platform {

namespace {

using x11::take_reply;

constexpr std::uint32_t kInputHintFlag = 1; // WM_HINTS flags: the input field is set
// EWMH source indication: 2 marks a request from a tool acting for the user, where 1 would mark an
// ordinary application.
constexpr std::uint32_t kActivationFromTool = 2;
// Windows virtual-key codes, the numbering this interface speaks; KeyTools turns them into X key
// codes.
constexpr unsigned kVkShift = 0x10, kVkControl = 0x11, kVkInsert = 0x2D, kVkV = 0x56;

// Terminals by either part of WM_CLASS, lower case: they read Ctrl+V as a character of their
// own and paste with Shift+Insert. VTE terminals carry "terminal" in their names.
bool is_terminal_class(const QList<QByteArray>& parts)
{
    // Matched whole against a lower-cased part, so an entry with a capital would never match.
    static const QSet<QByteArray> names = {"xterm",
                                           "uxterm",
                                           "urxvt",
                                           "rxvt",
                                           "st-256color",
                                           "konsole",
                                           "kitty",
                                           "alacritty",
                                           "tilix",
                                           "terminator",
                                           "guake",
                                           "sakura",
                                           "roxterm",
                                           "terminology",
                                           "lxterminal",
                                           "qterminal",
                                           "gnome-terminal-server"};
    // One matching part is enough: "XTerm" becomes "xterm" and is in the set, while
    // "Gnome-terminal" passes by its substring. An empty list is no terminal.
    return std::any_of(parts.begin(), parts.end(), [](const QByteArray& part) {
        const QByteArray name = part.toLower();
        return names.contains(name) || name.contains("terminal");
    });
}

// The generic Shift, Control and Alt keys stand for both sides: down when either is, pressed as
// the left one.
std::vector<unsigned> sided_keys(unsigned virtual_key)
{
    // The left key must come first, since send_key presses front() while key_is_down tests the
    // whole list. The list is never empty, so front() is valid.
    switch (virtual_key) {
    case 0x10:
        return {0xA0, 0xA1};
    case 0x11:
        return {0xA2, 0xA3};
    case 0x12:
        return {0xA4, 0xA5};
    default:
        return {virtual_key};
    }
}

// Holds no window state between calls: each query asks the server afresh. Without a connection the
// queries return empty or false and the actions do nothing.
class X11ForegroundWindows final : public ForegroundWindows {
  public:
    X11ForegroundWindows() : atoms_(conn_.ok() ? conn_.get() : nullptr)
    {
        if (!conn_.ok())
            return;
        // Stays null without a connection, so conn_.ok() has to be tested before keys_ is used.
        keys_ = std::make_unique<x11::KeyTools>(conn_.get());
        const auto* ext = xcb_get_extension_data(conn_.get(), &xcb_test_id);
        has_xtest_ = ext != nullptr && ext->present;
    }

    bool is_available() const override { return conn_.ok(); }

    std::uint64_t foreground() override
    {
        if (!conn_.ok())
            return 0;
        // The window manager keeps the active window in this property of the root. A missing
        // property and a stored 0 both come out as 0, meaning no window.
        const auto windows = words(conn_.root(), atoms_[x11::Atom::net_active_window], XCB_ATOM_WINDOW);
        return windows.empty() ? 0 : windows.front();
    }

    bool is_live(std::uint64_t window) override
    {
        if (!conn_.ok() || window == 0)
            return false;
        auto attributes = take_reply(
            xcb_get_window_attributes_reply(conn_.get(), xcb_get_window_attributes(conn_.get(), xcb(window)), nullptr));
        // No reply means the server rejected the id, as it does for a destroyed window.
        if (!attributes)
            return false;
        // A minimised window is usually unmapped and so not viewable; without the second test it
        // would count as gone and could not be restored for the paste.
        return attributes->map_state == XCB_MAP_STATE_VIEWABLE || is_minimised(window);
    }

    bool refuses_activation(std::uint64_t window) override
    {
        if (!conn_.ok())
            return false;
        const auto hints = words(xcb(window), XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
        // Word 0 holds the flags, word 1 the input field, which counts only when its flag is set:
        // {1, 0} refuses focus, {0, 0} says nothing. The size test guards both reads.
        if (hints.size() >= 2 && (hints[0] & kInputHintFlag) != 0 && hints[1] == 0)
            return true;
        for (std::uint32_t type : words(xcb(window), atoms_[x11::Atom::net_wm_window_type], XCB_ATOM_ATOM))
            if (type == atoms_[x11::Atom::net_wm_window_type_dock] ||
                type == atoms_[x11::Atom::net_wm_window_type_desktop])
                return true;
        return false;
    }

    QString class_name(std::uint64_t window) override
    {
        // "instance\0class\0": the class is the second string.
        const QList<QByteArray> parts = wm_class(window);
        // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty tail, so index 1 is the
        // class.
        return parts.size() >= 2 ? QString::fromLocal8Bit(parts[1]) : QString();
    }

    std::optional<std::int64_t> process_id(std::uint64_t window) override
    {
        if (!conn_.ok())
            return std::nullopt;
        const auto pid = words(xcb(window), atoms_[x11::Atom::net_wm_pid], XCB_ATOM_CARDINAL);
        // The client sets this property itself, so it may be absent; 0 is treated as unknown too.
        if (pid.empty() || pid.front() == 0)
            return std::nullopt;
        return pid.front();
    }

    bool is_minimised(std::uint64_t window) override
    {
        if (!conn_.ok())
            return false;
        const auto states = words(xcb(window), atoms_[x11::Atom::net_wm_state], XCB_ATOM_ATOM);
        return std::find(states.begin(), states.end(), atoms_[x11::Atom::net_wm_state_hidden]) != states.end();
    }

    void restore(std::uint64_t window) override
    {
        if (!conn_.ok())
            return;
        // Mapping an iconic window makes it normal again (ICCCM 4.1.4).
        xcb_map_window(conn_.get(), xcb(window));
        // xcb buffers requests, and no reply is awaited here to push this one out. The window may
        // still be unmapped on return.
        xcb_flush(conn_.get());
    }

    bool activate(std::uint64_t window) override
    {
        if (!conn_.ok() || window == 0)
            return false;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb(window);
        event.type = atoms_[x11::Atom::net_active_window];
        event.data.data32[0] = kActivationFromTool;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // The event goes to the root with the substructure masks, which is how it reaches the
        // window manager; event.window names the window to activate.
        xcb_send_event(conn_.get(), 0, conn_.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        x11::sync(conn_.get());
        // True says only that the request was sent. The window manager may decline or act later,
        // so foreground() tells the outcome.
        return true;
    }

    bool key_is_down(unsigned virtual_key) override
    {
        if (!conn_.ok())
            return false;
        auto keymap = take_reply(xcb_query_keymap_reply(conn_.get(), xcb_query_keymap(conn_.get()), nullptr));
        if (!keymap)
            return false;
        // The key map has one bit per key code: code 50 is byte 6, bit 2. Any code of either side
        // being down is enough.
        for (unsigned key : sided_keys(virtual_key))
            for (xcb_keycode_t code : keys_->keycodes_of_vk(key))
                if ((keymap->keys[code / 8] >> (code % 8)) & 1)
                    return true;
        return false;
    }

    void send_key(unsigned virtual_key, bool down) override
    {
        if (!conn_.ok() || !has_xtest_)
            return;
        // Press and release pick the same first code by the same path, so a release matches its
        // press while the keyboard mapping is unchanged.
        const std::vector<xcb_keycode_t> codes = keys_->keycodes_of_vk(sided_keys(virtual_key).front());
        if (codes.empty())
            return;
        // XTest input names no target window: the key goes wherever the keyboard focus is, so the
        // target has to be active beforehand.
        xcb_test_fake_input(conn_.get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes.front(), XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        x11::sync(conn_.get());
    }

    PasteChord paste_chord(std::uint64_t window) override
    {
        // Window 0 or an unreadable class falls through to Ctrl+V.
        if (window != 0 && is_terminal_class(wm_class(window)))
            return {kVkShift, kVkInsert, true};
        return {kVkControl, kVkV, false};
    }

  private:
    // X window ids are 32 bits wide, so ids that came from foreground() lose nothing here.
    static xcb_window_t xcb(std::uint64_t window) { return static_cast<xcb_window_t>(window); }

    // WM_CLASS split at its NULs; empty when it cannot be read.
    QList<QByteArray> wm_class(std::uint64_t window)
    {
        if (!conn_.ok())
            return {};
        // The length 64 counts 4-byte units, so up to 256 bytes are read.
        auto reply = take_reply(xcb_get_property_reply(
            conn_.get(), xcb_get_property(conn_.get(), 0, xcb(window), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
            nullptr));
        if (!reply)
            return {};
        const char* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return QByteArray(value, xcb_get_property_value_length(reply.get())).split('\0');
    }

    // Reads up to 64 values of a 32-bit property; a missing property, another type or a vanished
    // window gives an empty vector.
    std::vector<std::uint32_t> words(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        if (property == XCB_ATOM_NONE)
            return {};
        auto reply = take_reply(xcb_get_property_reply(
            conn_.get(), xcb_get_property(conn_.get(), 0, window, property, type, 0, 64), nullptr));
        if (!reply || reply->format != 32)
            return {};
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes, so 12 bytes give 3 values. They are copied out before the reply
        // is freed.
        return {data, data + xcb_get_property_value_length(reply.get()) / 4};
    }

    // Must stay the first member: atoms_ is built from it, and keys_ is destroyed before it
    // closes.
    x11::Connection conn_;
    x11::AtomTable atoms_;
    std::unique_ptr<x11::KeyTools> keys_;
    bool has_xtest_ = false;
};

} // namespace

std::unique_ptr<ForegroundWindows> make_foreground_windows()
{
    // An object is returned even without a display; is_available() tells whether it can work.
    return std::make_unique<X11ForegroundWindows>();
}

} // namespace velqa::platform
