#pragma once
// Pixels of a drawable over the core protocol, and the copy that makes X11's 32-bit pixels
// opaque (a depth-24 root carries no alpha).

#include "platform/linux/x11/reply.h"

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace velqa::x11 {

// drawable's rectangle as a Z pixmap; null when the server refused (the error is taken here).
Reply<xcb_get_image_reply_t> get_image(xcb_connection_t* connection, xcb_drawable_t drawable, std::int16_t x,
                                       std::int16_t y, std::uint16_t width, std::uint16_t height);

// Copies height rows of width 32-bit pixels, setting every alpha byte in the same pass.
void copy_opaque_rows(const std::uint8_t* source, std::size_t source_stride, std::uint8_t* target,
                      std::size_t target_stride, int width, int height);

} // namespace velqa::x11
