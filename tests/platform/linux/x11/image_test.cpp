/*
 * Runs copy_opaque_rows over a generated byte pattern and compares the result with an untouched
 * source buffer, pixel by pixel, then checks each row's padding against a snapshot taken before
 * the call.
 */
#include "platform/linux/x11/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::uint32_t pixel_at(const std::vector<std::uint8_t>& bytes, std::size_t stride, int x, int y)
{
    // Copying the bytes avoids an unaligned or aliasing read; the value is in host byte order, so
    // 0xFF000000 covers a pixel's fourth byte on little-endian machines.
    std::uint32_t p;
    std::memcpy(&p, bytes.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4, 4);
    return p;
}

// Widths below, at and past one vector of pixels, rows with padding, in place and into another buffer:
// every pixel keeps its colour and becomes opaque, and the padding is never written.
TEST(X11Image, CopyOpaqueRowsSetsAlphaOnEveryPixelAndNothingElse)
{
    for (const int width : {1, 3, 4, 7, 9}) {
        for (const bool in_place : {false, true}) {
            SCOPED_TRACE(testing::Message() << "width " << width << (in_place ? " in place" : ""));
            const int height = 3;
            const std::size_t stride = static_cast<std::size_t>(width) * 4 + 8;
            std::vector<std::uint8_t> source(stride * height);
            // The cast wraps modulo 256, and as 37 is odd no value recurs within 256 bytes, so
            // misplaced pixels show up.
            for (std::size_t i = 0; i < source.size(); ++i)
                source[i] = static_cast<std::uint8_t>(i * 37 + 11);
            // In place, the target starts as a copy, leaving source as the reference.
            std::vector<std::uint8_t> target = in_place ? source : std::vector<std::uint8_t>(stride * height, 0xA5);
            const std::vector<std::uint8_t> before = target;
            velqa::x11::copy_opaque_rows(in_place ? target.data() : source.data(), stride, target.data(), stride, width,
                                         height);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    EXPECT_EQ(pixel_at(target, stride, x, y), pixel_at(source, stride, x, y) | 0xFF000000u);
                // For width 3 the stride is 20, so row 1's padding is bytes 32 to 39.
                const std::size_t pad = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(width) * 4;
                EXPECT_TRUE(std::equal(target.begin() + pad, target.begin() + pad + 8, before.begin() + pad));
            }
        }
    }
}

} // namespace
