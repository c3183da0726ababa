#pragma once
// The window manager's stacking list of the windows it manages (_NET_CLIENT_LIST_STACKING on
// the root window): the one reader of it, for the window service and the scroll input alike.

#include <xcb/xcb.h>

#include <vector>

namespace velqa::x11 {

// Topmost first; empty when no window manager keeps the list (or stacking is XCB_ATOM_NONE).
std::vector<xcb_window_t> client_stacking_top_first(xcb_connection_t* connection, xcb_window_t root,
                                                    xcb_atom_t stacking);

} // namespace velqa::x11
