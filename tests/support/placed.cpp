/*
 * Compares where Qt has a widget's window with where the X server has it, and polls until the two
 * agree. Both the check and the failure text take the server's side from server_place and Qt's
 * side by mapping the window's own (0, 0) to global coordinates.
 */
#include "tests/support/placed.h"

#include "tests/support/wait_until.h"
#include "tests/support/x11_windows.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace velqa::test {

namespace {

// The program's own connection: the server answers it after every request Qt sent before, so the
// place read is never older than Qt's own map, move or resize of the window.
xcb_connection_t* own_connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Null when Qt has no X11 connection. winId() would create a native window for a widget without
// one, so callers look at windowHandle() first.
QRect server_place(const QWidget* window)
{
    xcb_connection_t* connection = own_connection();
    return connection ? place_on_server(connection, xcb_window_t(window->winId())) : QRect();
}

} // namespace

bool placed_as_on_server(const QWidget* widget)
{
    const QWidget* window = widget->window();
    if (!window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed())
        return false;
    const QRect server = server_place(window);
    // A null rectangle also has its top-left at (0, 0), so without the first test it would match a
    // window Qt believes to be at the origin.
    return !server.isNull() && server.topLeft() == window->mapToGlobal(QPoint(0, 0));
}

bool wait_placed(const QWidget* widget, int limit_ms)
{
    return wait_until([widget] { return placed_as_on_server(widget); }, limit_ms);
}

std::string places_seen(const QWidget* widget)
{
    const QWidget* window = widget->window();
    const QPoint qt = window->mapToGlobal(QPoint(0, 0));
    const QRect server = window->windowHandle() ? server_place(window) : QRect();
    const bool exposed = window->windowHandle() && window->windowHandle()->isExposed();
    return "Qt has the window at " + std::to_string(qt.x()) + "," + std::to_string(qt.y()) +
           (server.isNull() ? std::string(", the server has no such window")
                            : ", the server at " + std::to_string(server.x()) + "," + std::to_string(server.y())) +
           (exposed ? "" : ", not exposed");
}

} // namespace velqa::test
