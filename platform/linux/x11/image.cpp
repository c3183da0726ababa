#include "platform/linux/x11/image.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// One row, four pixels at a time where the processor has 128-bit integer vectors: a grab's only
// pass over its pixels after the server's copy, so it runs at memory speed rather than a pixel
// per step. source and target may be the same row.
void copy_opaque_row(const std::uint8_t* source, std::uint8_t* target, std::size_t width)
{
    std::size_t x = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x * 4), _mm_or_si128(pixels, alpha));
    }
#endif
    for (; x < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, source + x * 4, 4);
        pixel |= 0xFF000000u;
        std::memcpy(target + x * 4, &pixel, 4);
    }
}

} // namespace

void copy_opaque_rows(const std::uint8_t* source, std::size_t source_stride, std::uint8_t* target,
                      std::size_t target_stride, int width, int height)
{
    if (width <= 0)
        return;
    for (int y = 0; y < height; ++y)
        copy_opaque_row(source + static_cast<std::size_t>(y) * source_stride,
                        target + static_cast<std::size_t>(y) * target_stride, static_cast<std::size_t>(width));
}

} // namespace velqa::x11
