// Qt's idea of where a framed window stands against the server's. The race with the window
// manager leaves Qt holding the frame's first place; the test misleads Qt the same way, with a
// notice naming 0,0, and the watch puts it right once Qt has read that notice.
#include "platform/integration.h"
#include "platform/window_system.h"
#include "tests/support/wait_until.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace velqa::platform {
namespace {

using test::wait_until;

class ServerView {
  public:
    ServerView() : conn_(xcb_connect(nullptr, nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    }
    ~ServerView() { xcb_disconnect(conn_); }

    QPoint position_of(const QWidget& window) const
    {
        auto* reply = xcb_translate_coordinates_reply(
            conn_, xcb_translate_coordinates(conn_, window.winId(), root_, 0, 0), nullptr);
        const QPoint at = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
        std::free(reply);
        return at;
    }

    // A synthetic notice that the window stands at (x, y) at size, which Qt takes as it stands.
    void mislead(const QWidget& window, int x, int y, QSize size) const
    {
        xcb_configure_notify_event_t notice = {};
        notice.response_type = XCB_CONFIGURE_NOTIFY;
        notice.event = notice.window = window.winId();
        notice.x = x;
        notice.y = y;
        notice.width = size.width();
        notice.height = size.height();
        xcb_send_event(conn_, 0, window.winId(), XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&notice));
        xcb_flush(conn_);
    }

  private:
    xcb_connection_t* conn_;
    xcb_window_t root_ = 0;
};

// Whether Qt's connection has read a window manager's notice placing the window at 0,0.
class MisleadingNoticeSeen final : public QAbstractNativeEventFilter {
  public:
    explicit MisleadingNoticeSeen(xcb_window_t window) : window_(window) { qApp->installNativeEventFilter(this); }
    ~MisleadingNoticeSeen() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type == "xcb_generic_event_t" && event->response_type == (XCB_CONFIGURE_NOTIFY | 0x80)) {
            const auto* notice = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            seen = seen || (notice->window == window_ && notice->x == 0 && notice->y == 0);
        }
        return false;
    }
    bool seen = false;

  private:
    xcb_window_t window_;
};

TEST(WindowPlacement, AMisleadingNoticeIsPutRight)
{
    integration()
        .window_system()
        ->watch_window_placement(); // already installed by the test entry: a second call changes nothing
    const ServerView server;
    // A notice can be stale in its size as well: the notice of a resize read after the window has
    // been resized back, with the place the window manager had it at then.
    const struct {
        const char* notice;
        QSize size;
    } cases[] = {
        {"a stale place", QSize(200, 120)},
        {"a stale place and size", QSize(100, 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        QWidget window;
        window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        window.setGeometry(300, 300, 200, 120);
        window.show();
        ASSERT_TRUE(wait_until([&] { return window.windowHandle()->isExposed(); }));
        ASSERT_TRUE(wait_until([&] { return server.position_of(window) == QPoint(300, 300); }));

        const MisleadingNoticeSeen misleading(window.winId());
        server.mislead(window, 0, 0, c.size);
        ASSERT_TRUE(wait_until([&] { return misleading.seen; }));
        // Qt takes the notice as it stands; the watch answers it at once, without waiting for the
        // window to be shown again.
        EXPECT_TRUE(wait_until([&] {
            return window.mapToGlobal(QPoint(0, 0)) == QPoint(300, 300) && window.size() == QSize(200, 120);
        })) << window.mapToGlobal(QPoint(0, 0)).x()
            << "," << window.mapToGlobal(QPoint(0, 0)).y() << " " << window.width() << "x" << window.height();
        EXPECT_EQ(server.position_of(window), QPoint(300, 300));
    }
}

} // namespace
} // namespace velqa::platform
