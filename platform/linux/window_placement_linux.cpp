// Where the program's own top-level windows stand, as the window system placed them.
//
// Qt learns a window's position from the window system's notices. Here a window manager frames
// a new window and then moves the frame to the requested place; when Qt reads the notice of the
// first configuration after the framing but before that move, it keeps the frame's first place
// (often 0,0) as the window's position, and nothing tells it otherwise while the window stays
// put. Pointer mapping, window drags and toolbars placed beside the window then go astray. The
// watch reads the true position whenever one of the program's top-level windows is mapped and,
// where Qt's differs, tells Qt, as ICCCM has window managers tell moved clients.
#include "platform/linux/x11_display.h"

#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11_root_properties.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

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

// Qt's position of each top-level window, followed from the notices Qt reads: a synthetic
// notice's position as it stands, a real one's as the server answers at the time Qt asks (just
// after this filter). On a map, when the server's answer differs from Qt's, the true position
// goes to Qt as the synthetic notice a window manager sends (Qt takes its position as it stands),
// with the size of Qt's last notice: a size Qt asked for since then still arrives in its own
// notice, and a window whose position Qt has right gets no notice at all.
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
        case XCB_CONFIGURE_NOTIFY:
            follow(*reinterpret_cast<const xcb_configure_notify_event_t*>(event), (event->response_type & 0x80) != 0);
            break;
        case XCB_MAP_NOTIFY:
            check(*reinterpret_cast<const xcb_map_notify_event_t*>(event));
            break;
        case XCB_DESTROY_NOTIFY:
            known_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            break;
        default:
            break;
        }
        return false;
    }

  private:
    struct Known {
        std::int16_t x = 0;
        std::int16_t y = 0;
        std::uint16_t width = 0;
        std::uint16_t height = 0;
        std::uint16_t border = 0;
    };

    // The window's own structure notice, not a parent's substructure one.
    static bool own(xcb_window_t event, xcb_window_t window) { return event == window && is_own_top_level(window); }

    std::optional<std::pair<std::int16_t, std::int16_t>> server_position(xcb_window_t window) const
    {
        const Reply<xcb_translate_coordinates_reply_t> where = take_reply(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
        if (!where)
            return std::nullopt;
        return std::pair{where->dst_x, where->dst_y};
    }

    void follow(const xcb_configure_notify_event_t& notice, bool synthetic)
    {
        if (!own(notice.event, notice.window))
            return;
        Known known{notice.x, notice.y, notice.width, notice.height, notice.border_width};
        if (!synthetic) {
            const auto position = server_position(notice.window);
            if (!position)
                return;
            std::tie(known.x, known.y) = *position;
        }
        known_[notice.window] = known;
    }

    void check(const xcb_map_notify_event_t& map)
    {
        if (map.override_redirect || !own(map.event, map.window))
            return;
        const auto it = known_.find(map.window);
        if (it == known_.end())
            return; // Qt has read no notice yet: the first one it reads will be asked anew
        const auto position = server_position(map.window);
        if (!position || *position == std::pair{it->second.x, it->second.y})
            return;
        it->second.x = position->first;
        it->second.y = position->second;
        xcb_configure_notify_event_t notice = {};
        notice.response_type = XCB_CONFIGURE_NOTIFY;
        notice.event = map.window;
        notice.window = map.window;
        notice.above_sibling = XCB_WINDOW_NONE;
        notice.x = it->second.x;
        notice.y = it->second.y;
        notice.width = it->second.width;
        notice.height = it->second.height;
        notice.border_width = it->second.border;
        xcb_send_event(connection_, 0, map.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&notice));
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::unordered_map<xcb_window_t, Known> known_;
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
