// Where the program's own top-level windows stand, as the window system placed them.
//
// Qt learns a window's position from the window system's notices: a window manager's notice as it
// stands, the server's own one by asking the server where the window is when Qt reads it. Here a
// window manager frames a new window in a frame at its first place (often 0,0) and then moves
// the frame to the requested place, which moves the window on the screen but sends it no notice
// of its own. When Qt reads a notice while the frame still stands at its first place, it keeps
// that place as the window's position, and nothing tells it otherwise while the window stays
// put. Pointer mapping, window drags and the popups placed beside the window then go astray. The
// watch follows each top-level window's frame too and, once Qt has read a notice of the window
// or of its frame, compares Qt's position with the server's; where they differ it tells Qt, as
// ICCCM has window managers tell moved clients.
#include "platform/linux/x11_display.h"

#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11_root_properties.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace velqa::platform {
namespace {

using x11::Reply;
using x11::take_reply;

QWindow* own_top_level(xcb_window_t id)
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows)
        if (window->handle() && window->winId() == id)
            return window;
    return nullptr;
}

// Compares after Qt has handled the notice (a queued call runs once the native event is done),
// so Qt's own position is read instead of guessed: Qt asks the server where a window is when it
// reads the server's notice, and the frame may have moved between that question and any other.
class PlacementWatch final : public QObject, public QAbstractNativeEventFilter {
  public:
    PlacementWatch(xcb_connection_t* connection, QObject* parent)
        : QObject(parent), connection_(connection), root_(x11::root_window(connection))
    {
    }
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
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto& notice = *reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (notice.event != notice.window)
                break; // a parent's notice of a child: the child's own one follows
            if (const auto frame = frames_.find(notice.window); frame != frames_.end())
                check_later(frame->second);
            else if (mapped_.count(notice.window))
                check_later(notice.window);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto& map = *reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map.event == map.window && !map.override_redirect && own_top_level(map.window)) {
                mapped_.insert(map.window);
                check_later(map.window);
            }
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto& unmap = *reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
            if (unmap.event == unmap.window)
                mapped_.erase(unmap.window);
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto& reparent = *reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            if (reparent.event == reparent.window && !reparent.override_redirect && own_top_level(reparent.window))
                follow_frame(reparent.window, reparent.parent);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            forget(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            break;
        default:
            break;
        }
        return false;
    }

  private:
    // The frame's own moves reach this connection too; the window manager's selection of the
    // frame's events is its own and stays as it is.
    void follow_frame(xcb_window_t window, xcb_window_t parent)
    {
        drop_frame_of(window);
        if (parent == root_)
            return;
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, parent, XCB_CW_EVENT_MASK, &mask);
        frames_[parent] = window;
    }

    void drop_frame_of(xcb_window_t window)
    {
        for (auto it = frames_.begin(); it != frames_.end();)
            it = it->second == window ? frames_.erase(it) : std::next(it);
    }

    void forget(xcb_window_t window)
    {
        mapped_.erase(window);
        pending_.erase(window);
        frames_.erase(window);
        drop_frame_of(window);
    }

    std::optional<QPoint> server_position(xcb_window_t window) const
    {
        const Reply<xcb_translate_coordinates_reply_t> where = take_reply(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
        if (!where)
            return std::nullopt;
        return QPoint(where->dst_x, where->dst_y);
    }

    std::optional<QSize> server_size(xcb_window_t window) const
    {
        const Reply<xcb_get_geometry_reply_t> geometry =
            take_reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
        if (!geometry)
            return std::nullopt;
        return QSize(geometry->width, geometry->height);
    }

    void check_later(xcb_window_t window)
    {
        if (!pending_.insert(window).second)
            return;
        QMetaObject::invokeMethod(
            this, [this, window] { check(window); }, Qt::QueuedConnection);
    }

    void check(xcb_window_t id)
    {
        if (!pending_.erase(id) || !mapped_.count(id))
            return;
        QWindow* window = own_top_level(id);
        if (!window)
            return;
        const auto position = server_position(id);
        const QRect held = window->geometry(); // high-DPI scaling is off: these are the server's pixels
        if (!position || *position == held.topLeft())
            return;
        // The server's size beside its place: Qt takes both from a notice, and the size it holds
        // may be a stale notice's (a resize that has since been carried out, whose own notice Qt
        // has already read), which would stay once this notice put it back.
        const auto size = server_size(id);
        if (!size)
            return;
        xcb_configure_notify_event_t notice = {};
        notice.response_type = XCB_CONFIGURE_NOTIFY;
        notice.event = id;
        notice.window = id;
        notice.above_sibling = XCB_WINDOW_NONE;
        notice.x = static_cast<std::int16_t>(position->x());
        notice.y = static_cast<std::int16_t>(position->y());
        notice.width = static_cast<std::uint16_t>(size->width());
        notice.height = static_cast<std::uint16_t>(size->height());
        xcb_send_event(connection_, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&notice));
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::unordered_set<xcb_window_t> mapped_;
    std::unordered_set<xcb_window_t> pending_;
    std::unordered_map<xcb_window_t, xcb_window_t> frames_; // frame -> the program's window in it
};

QPointer<PlacementWatch>& installed()
{
    static QPointer<PlacementWatch> watch;
    return watch;
}

} // namespace

void x11_watch_window_placement()
{
    xcb_connection_t* connection = x11::qt_connection();
    if (!connection || installed())
        return;
    auto* watch = new PlacementWatch(connection, qGuiApp);
    qGuiApp->installNativeEventFilter(watch);
    installed() = watch;
}

} // namespace velqa::platform
