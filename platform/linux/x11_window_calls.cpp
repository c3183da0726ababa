/*
 * Brackets a window call with two server round trips: one asks for the window's attributes to
 * prove the id exists, the other collects a checked request's error.
 */
#include "platform/linux/x11_window_calls.h"

#include "platform/linux/x11/reply.h"

namespace velqa::platform {

unsigned check_x11_window(xcb_connection_t* connection, NativeWindow window, xcb_window_t* out)
{
    if (connection == nullptr)
        return kErrorNotSupported;
    if (window == 0 || window > 0xFFFFFFFFULL)
        return kErrorInvalidWindowHandle;
    // The range test above keeps this narrowing from turning a wider id into another window's
    // 32-bit id.
    const auto w = static_cast<xcb_window_t>(window);
    x11::Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, w), nullptr));
    if (!reply)
        return kErrorInvalidWindowHandle;
    *out = w;
    return kErrorSuccess;
}

unsigned x11_request_result(xcb_connection_t* connection, xcb_void_cookie_t cookie)
{
    // The cookie must come from a _checked request; an unchecked one's error goes to the event
    // queue instead.
    x11::Reply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    return error ? kErrorInvalidWindowHandle : kErrorSuccess;
}

} // namespace velqa::platform
