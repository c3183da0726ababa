// The pointer's image through XFixes on a private connection.
#include "platform/cursor_snapshot.h"

#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace velqa::platform {
namespace {

class LinuxCursorSource final : public CursorSource {
  public:
    LinuxCursorSource()
    {
        if (!connection_.ok()) {
            return;
        }
        available_ = x11::take_reply(xcb_xfixes_query_version_reply(conn_, xcb_xfixes_query_version(conn_, 4, 0),
                                                                    nullptr)) != nullptr;
    }

    bool is_available() const override { return available_; }

    std::optional<CursorImage> current_cursor() override
    {
        std::lock_guard lock(mutex_);
        if (!available_ || xcb_connection_has_error(conn_)) {
            return std::nullopt;
        }
        const auto owned =
            x11::take_reply(xcb_xfixes_get_cursor_image_reply(conn_, xcb_xfixes_get_cursor_image(conn_), nullptr));
        const xcb_xfixes_get_cursor_image_reply_t* reply = owned.get();
        if (!reply) {
            return std::nullopt;
        }
        std::optional<CursorImage> out;
        const int w = reply->width;
        const int h = reply->height;
        if (w > 0 && h > 0 && xcb_xfixes_get_cursor_image_cursor_image_length(reply) >= w * h) {
            QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
            const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply);
            for (int y = 0; y < h; ++y) {
                std::memcpy(image.scanLine(y), pixels + static_cast<std::size_t>(y) * w,
                            static_cast<std::size_t>(w) * 4);
            }
            out = CursorImage{QPoint(reply->x, reply->y), QPoint(reply->xhot, reply->yhot), image};
        }
        return out;
    }

  private:
    std::mutex mutex_;
    x11::Connection connection_;
    xcb_connection_t* conn_ = connection_.get();
    bool available_ = false;
};

} // namespace

std::unique_ptr<CursorSource> make_cursor_source()
{
    return std::make_unique<LinuxCursorSource>();
}

} // namespace velqa::platform
