// NV12 of solid colours against their BT.601 studio-swing values, and of a busy image against
// libswscale's own conversion.
#include "frame_conversion.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using velqa::video_recorder::bgra_to_nv12;

struct Colour {
    const char* name;
    std::uint8_t b, g, r;
    int y, u, v;
};

std::vector<std::uint8_t> solid(std::uint32_t width, std::uint32_t height, const Colour& colour)
{
    std::vector<std::uint8_t> bgra(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < bgra.size(); i += 4) {
        bgra[i] = colour.b;
        bgra[i + 1] = colour.g;
        bgra[i + 2] = colour.r;
        bgra[i + 3] = 255;
    }
    return bgra;
}

TEST(FrameConversion, SolidColoursGiveTheirStudioSwingValues)
{
    const Colour colours[] = {
        {"white", 255, 255, 255, 235, 128, 128}, {"black", 0, 0, 0, 16, 128, 128},
        {"grey", 128, 128, 128, 126, 128, 128},  {"blue", 255, 0, 0, 41, 240, 110},
        {"red", 0, 0, 255, 82, 90, 240},
    };
    constexpr std::uint32_t width = 6;
    constexpr std::uint32_t height = 4;
    for (const Colour& colour : colours) {
        SCOPED_TRACE(colour.name);
        const std::vector<std::uint8_t> bgra = solid(width, height, colour);
        std::vector<std::uint8_t> nv12(width * height * 3 / 2, 0);
        bgra_to_nv12(bgra, width * 4, width, height, nv12);
        for (std::size_t i = 0; i < width * height; ++i)
            ASSERT_EQ(nv12[i], colour.y) << "luma " << i;
        for (std::size_t i = width * height; i < nv12.size(); i += 2) {
            ASSERT_EQ(nv12[i], colour.u) << "u " << i;
            ASSERT_EQ(nv12[i + 1], colour.v) << "v " << i;
        }
    }
}

TEST(FrameConversion, BusyImageMatchesLibswscaleWithinOne)
{
    constexpr int width = 64;
    constexpr int height = 48;
    // Smooth gradients with a little noise: 2 x 2 blocks vary, as on a real screen, without
    // the chroma siting of the two converters deciding the answer.
    std::mt19937 random(7);
    std::vector<std::uint8_t> bgra(width * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bgra[(y * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 4 + random() % 3);
            p[1] = static_cast<std::uint8_t>(y * 5 + random() % 3);
            p[2] = static_cast<std::uint8_t>((x + y) * 2 + random() % 3);
            p[3] = 255;
        }
    std::vector<std::uint8_t> ours(width * height * 3 / 2);
    bgra_to_nv12(bgra, width * 4, width, height, ours);

    std::vector<std::uint8_t> theirs(ours.size());
    SwsContext* context = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_NV12,
                                         SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    ASSERT_NE(context, nullptr);
    const std::uint8_t* source[] = {bgra.data()};
    const int source_stride[] = {width * 4};
    std::uint8_t* target[] = {theirs.data(), theirs.data() + width * height};
    const int target_stride[] = {width, width};
    sws_scale(context, source, source_stride, 0, height, target, target_stride);
    sws_freeContext(context);

    for (std::size_t i = 0; i < std::size_t{width} * height; ++i)
        ASSERT_LE(std::abs(ours[i] - theirs[i]), 1) << "luma " << i;
    // Chroma: libswscale's point subsampling takes one pixel of each block where this
    // converter averages four; on a gradient of at most 5 steps per pixel they differ by the
    // block's spread, so the bound here is that spread rather than 1.
    for (std::size_t i = std::size_t{width} * height; i < ours.size(); ++i)
        ASSERT_LE(std::abs(ours[i] - theirs[i]), 3) << "chroma " << i;
}

TEST(FrameConversion, RefusesOddSizesAndShortBuffers)
{
    std::vector<std::uint8_t> bgra(4 * 4 * 4);
    std::vector<std::uint8_t> nv12(4 * 4 * 3 / 2);
    EXPECT_THROW(bgra_to_nv12(bgra, 12, 3, 4, nv12), std::invalid_argument);
    EXPECT_THROW(bgra_to_nv12(bgra, 16, 4, 3, nv12), std::invalid_argument);
    EXPECT_THROW(bgra_to_nv12(std::span(bgra).first(60), 16, 4, 4, nv12), std::invalid_argument);
    EXPECT_THROW(bgra_to_nv12(bgra, 16, 4, 4, std::span(nv12).first(23)), std::invalid_argument);
    EXPECT_NO_THROW(bgra_to_nv12(bgra, 16, 4, 4, nv12));
}

} // namespace
