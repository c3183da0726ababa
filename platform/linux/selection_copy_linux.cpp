// Copying the selection in front on X11: XTest presses Ctrl+Insert, the keymap tells whether keys
// are held; the clipboard watch (XFixes) counts the changes; the owner's process comes from the
// X resource extension, else from the owner window's _NET_WM_PID.
#include "platform/linux/clipboard_watch_linux.h"
#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11_keys.h"
#include "platform/selection_copy.h"

#include <xcb/res.h>
#include <xcb/xtest.h>

#include <algorithm>

namespace velqa::platform {

namespace {

constexpr unsigned kVkControl = 0xA2, kVkInsert = 0x2D; // left Control, Insert

class LinuxSelectionCopy final : public SelectionCopy {
  public:
    std::uint32_t clipboard_changes() override { return watch_.ok() ? watch_.sequence() : 0; }

    bool keys_held() override
    {
        xcb_connection_t* c = connection_.get();
        if (!connection_.ok())
            return false;
        x11::Reply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
        return keymap &&
               std::any_of(std::begin(keymap->keys), std::end(keymap->keys), [](std::uint8_t b) { return b != 0; });
    }

    bool send_copy_keys() override
    {
        xcb_connection_t* c = connection_.get();
        if (!connection_.ok())
            return false;
        const x11::KeyTools keys(c);
        const auto control = keys.keycodes_of_vk(kVkControl);
        const auto insert = keys.keycodes_of_vk(kVkInsert);
        if (control.empty() || insert.empty())
            return false;
        const std::pair<std::uint8_t, xcb_keycode_t> strokes[] = {{XCB_KEY_PRESS, control.front()},
                                                                  {XCB_KEY_PRESS, insert.front()},
                                                                  {XCB_KEY_RELEASE, insert.front()},
                                                                  {XCB_KEY_RELEASE, control.front()}};
        for (const auto& [type, code] : strokes)
            xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        x11::sync(c);
        return !xcb_connection_has_error(c);
    }

    std::optional<std::int64_t> clipboard_owner_process() override
    {
        xcb_connection_t* c = connection_.get();
        if (!connection_.ok())
            return std::nullopt;
        const xcb_atom_t clipboard = x11::intern_atom(c, x11::atom_text(x11::Atom::clipboard));
        x11::Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
        if (!owner || owner->owner == XCB_WINDOW_NONE)
            return std::nullopt;
        if (auto pid = client_pid(owner->owner))
            return pid;
        return window_pid(owner->owner);
    }

  private:
    std::optional<std::int64_t> client_pid(xcb_window_t window)
    {
        xcb_connection_t* c = connection_.get();
        xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        x11::Reply<xcb_res_query_client_ids_reply_t> reply(
            xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr));
        if (!reply)
            return std::nullopt;
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                xcb_res_client_id_value_value_length(it.data) >= 1)
                return *xcb_res_client_id_value_value(it.data);
        }
        return std::nullopt;
    }

    std::optional<std::int64_t> window_pid(xcb_window_t window)
    {
        xcb_connection_t* c = connection_.get();
        const xcb_atom_t wm_pid = x11::intern_atom(c, x11::atom_text(x11::Atom::net_wm_pid));
        x11::Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, wm_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return std::nullopt;
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    }

    x11::Connection connection_;
    LinuxClipboardWatch watch_;
};

} // namespace

std::unique_ptr<SelectionCopy> make_selection_copy()
{
    return std::make_unique<LinuxSelectionCopy>();
}

} // namespace velqa::platform
