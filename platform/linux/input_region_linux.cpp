// The XShape input region of a window, on Qt's own connection so that it follows Qt's creation
// of the window.
#include "platform/input_region.h"

#include <QGuiApplication>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace velqa::platform {

unsigned set_input_region(NativeWindow window, const std::vector<QRect>& rects)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return kErrorNotSupported;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return kErrorNotSupported;
    xcb_connection_t* conn = x11->connection();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xcb_shape_id);
    if (ext == nullptr || !ext->present)
        return kErrorNotSupported;
    if (window == 0)
        return kErrorInvalidWindowHandle;
    std::vector<xcb_rectangle_t> boxes;
    for (const QRect& r : rects)
        boxes.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                         static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())});
    xcb_generic_error_t* error = xcb_request_check(
        conn, xcb_shape_rectangles_checked(conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                                           static_cast<xcb_window_t>(window), 0, 0,
                                           static_cast<std::uint32_t>(boxes.size()), boxes.data()));
    if (error == nullptr)
        return kErrorSuccess;
    std::free(error);
    return kErrorInvalidWindowHandle;
}

} // namespace velqa::platform
