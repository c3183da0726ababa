#pragma once
// What every call on one of the program's own windows begins and ends with on Qt's XCB
// connection: the id checked as a live window, and a checked request turned into the
// Win32-style result of the window interfaces. GUI thread only.

#include "platform/window_system.h"

#include <xcb/xcb.h>

namespace velqa::platform {

// kErrorNotSupported without a connection; kErrorInvalidWindowHandle for an id that names no
// window. On success out holds the id.
unsigned check_x11_window(xcb_connection_t* connection, NativeWindow window, xcb_window_t* out);
unsigned x11_request_result(xcb_connection_t* connection, xcb_void_cookie_t cookie);

} // namespace velqa::platform
