#include "platform/window_placement.h"

#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11_root_properties.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

namespace velqa::platform {
namespace {

using x11::Reply;
using x11::take_reply;

bool is_own_top_level(xcb_window_t id)
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (const QWindow* window : windows)
        if (window->handle() && window->winId() == id)
            return true;
    return false;
}

// On each map of one of Qt's top-level windows: the window's place in root coordinates and its
// size, read from the server now, handed to Qt as the synthetic notice a window manager sends
// (Qt takes a synthetic notice's position as it stands).
class PlacementWatch final : public QObject, public QAbstractNativeEventFilter {
  public:
    PlacementWatch(xcb_connection_t* connection, QObject* parent) : QObject(parent), connection_(connection) {}
    ~PlacementWatch() override
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            return false;
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        // The window's own structure notice, not a parent's substructure one.
        if (map->event == map->window && !map->override_redirect && is_own_top_level(map->window))
            report_true_place(map->window);
        return false;
    }

  private:
    void report_true_place(xcb_window_t window)
    {
        const xcb_window_t root = x11::root_window(connection_);
        const auto where_cookie = xcb_translate_coordinates(connection_, window, root, 0, 0);
        const auto size_cookie = xcb_get_geometry(connection_, window);
        const Reply<xcb_translate_coordinates_reply_t> where =
            take_reply(xcb_translate_coordinates_reply(connection_, where_cookie, nullptr));
        const Reply<xcb_get_geometry_reply_t> size =
            take_reply(xcb_get_geometry_reply(connection_, size_cookie, nullptr));
        if (!where || !size)
            return; // gone meanwhile
        xcb_configure_notify_event_t notice = {};
        notice.response_type = XCB_CONFIGURE_NOTIFY;
        notice.event = window;
        notice.window = window;
        notice.above_sibling = XCB_WINDOW_NONE;
        notice.x = where->dst_x;
        notice.y = where->dst_y;
        notice.width = size->width;
        notice.height = size->height;
        notice.border_width = size->border_width;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&notice));
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
};

QPointer<PlacementWatch>& installed()
{
    static QPointer<PlacementWatch> watch;
    return watch;
}

} // namespace

void watch_window_placement()
{
    xcb_connection_t* connection = x11::qt_connection();
    if (!connection || installed())
        return;
    auto* watch = new PlacementWatch(connection, qGuiApp);
    qGuiApp->installNativeEventFilter(watch);
    installed() = watch;
}

} // namespace velqa::platform
