/*
 * Reads and sets the X server's input focus over Qt's own connection; without that connection the
 * read gives 0 and the set does nothing.
 */
#include "platform/keyboard_focus.h"

#include "platform/linux/x11/reply.h"
#include "platform/linux/x11_root_properties.h"

namespace velqa::platform {

FocusWindow keyboard_focus_window()
{
    xcb_connection_t* connection = x11::qt_connection();
    if (!connection)
        return 0;
    const auto focus = x11::take_reply(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // None and PointerRoot are modes, not windows, so they read as 0, a value give_keyboard_focus
    // ignores.
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return 0;
    return focus->focus;
}

void give_keyboard_focus(FocusWindow window)
{
    xcb_connection_t* connection = x11::qt_connection();
    if (!connection || window == 0)
        return;
    const auto attributes = x11::take_reply(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window)), nullptr));
    // The server answers a focus request for a window that is not viewable with an error.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window), XCB_CURRENT_TIME);
    xcb_flush(connection);
}

} // namespace velqa::platform
