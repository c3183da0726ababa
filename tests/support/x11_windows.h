#pragma once
// What the X server shows of a program that a test drives from outside: its mapped windows and
// their places, where the keyboard focus is, whether a window takes pointer input, and the
// screen's pixels. Each call asks the server afresh (bounded waits poll them).

#include <xcb/xcb.h>

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace velqa::test {

struct ShownWindow {
    xcb_window_t id = 0;
    QString title;
    QRect geometry; // on the root window
};

// The atom of that name, made when the server has none yet; XCB_ATOM_NONE when it fails.
xcb_atom_t atom_named(xcb_connection_t* connection, const char* name);

// The viewable top-level windows whose _NET_WM_PID is pid, under a window manager's frames too.
std::vector<ShownWindow> shown_windows_of(xcb_connection_t* connection, std::int64_t pid);

// The window's place on the root as the server has it now: what the window manager has carried
// out of the sizes and places the program asked for, which Qt reports at once. Null when the
// server has no such window.
QRect place_on_server(xcb_connection_t* connection, xcb_window_t window);

// The keyboard focus is on window or on a window inside it.
bool holds_focus(xcb_connection_t* connection, xcb_window_t window);

// The window's input region is empty: clicks go through it to what lies below.
bool lets_clicks_through(xcb_connection_t* connection, xcb_window_t window);

// The root window's pixels in area, row by row, as 0xRRGGBB; empty when the server refuses. One
// GetImage of the root reads what the screen shows, as a screen grab does. (xwd -root does not: on
// a screen of mixed depths it pieces the picture together from the windows' own images, and a
// dialog that lies wholly inside a translucent window comes out as the window below it.)
std::vector<std::uint32_t> root_pixels(xcb_connection_t* connection, const QRect& area);

// The window's own pixels in area (window coordinates), row by row, as 0xRRGGBB: under a
// compositor, what the window has drawn, however it is stacked; empty when the server refuses.
std::vector<std::uint32_t> window_pixels(xcb_connection_t* connection, xcb_window_t window, const QRect& area);

} // namespace velqa::test
