#include "platform/linux/x11/image.h"

namespace velqa::x11 {

Reply<xcb_get_image_reply_t> get_image(xcb_connection_t* connection, xcb_drawable_t drawable, std::int16_t x,
                                       std::int16_t y, std::uint16_t width, std::uint16_t height)
{
    xcb_generic_error_t* error = nullptr;
    auto reply = take_reply(xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, x, y, width, height, ~0u), &error));
    take_reply(error);
    return reply;
}

void copy_opaque_rows(const std::uint8_t* source, std::size_t source_stride, std::uint8_t* target,
                      std::size_t target_stride, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(source + static_cast<std::size_t>(y) * source_stride);
        auto* out = reinterpret_cast<std::uint32_t*>(target + static_cast<std::size_t>(y) * target_stride);
        for (int x = 0; x < width; ++x)
            out[x] = in[x] | 0xFF000000u;
    }
}

} // namespace velqa::x11
