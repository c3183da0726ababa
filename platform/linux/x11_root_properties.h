#pragma once
// Small reads of X properties on Qt's own connection, shared by the XSETTINGS and resource
// database readers. GUI thread only.

#include <QByteArray>

#include <xcb/xcb.h>

#include <optional>

namespace velqa::x11 {

// Qt's XCB connection, or null without an X11 GUI application.
xcb_connection_t* qt_connection();
// The whole value of property on window (any type), or nothing when it is absent.
std::optional<QByteArray> read_property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);

} // namespace velqa::x11
