// Playback's decode: the DCT scales down only where the target is at most half the stored size,
// never below the target, and what the playback path shows stays close to the full decode and
// resize.
#include "image_codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace velqa::gif_engine {
namespace {

constexpr std::uint32_t kWidth = 640, kHeight = 360;

// Smooth gradients with a few hard edges, like a desktop.
std::vector<std::uint8_t> desktop_bgra()
{
    std::vector<std::uint8_t> bgra(std::size_t{kWidth} * kHeight * 4);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &bgra[(std::size_t{y} * kWidth + x) * 4];
            const bool block = x > 200 && x < 330 && y > 100 && y < 190;
            p[0] = block ? 30 : std::uint8_t(80 + x * 120 / kWidth);
            p[1] = block ? 200 : std::uint8_t(60 + y * 150 / kHeight);
            p[2] = block ? 40 : 170;
            p[3] = 255;
        }
    return bgra;
}

std::vector<std::uint8_t> stored_jpeg()
{
    const auto bgra = desktop_bgra();
    return std::get<std::vector<std::uint8_t>>(encode_bgra_jpeg(bgra.data(), kWidth, kHeight, 90));
}

RgbImage resized(const RgbImage& image, std::uint32_t w, std::uint32_t h)
{
    if (image.width == w && image.height == h)
        return image;
    return std::get<RgbImage>(resize_rgb(image.pixels.data(), image.pixels.size(), image.width, image.height, w, h));
}

TEST(PlaybackDecode, ScalesTheDctOnlyWhereTheTargetIsAtMostHalfAndNeverBelowIt)
{
    const auto jpeg = stored_jpeg();
    struct Case {
        std::uint32_t fit_w, fit_h, decoded_w, decoded_h;
    } cases[] = {
        {0, 0, kWidth, kHeight},     // no target: the stored size
        {400, 225, kWidth, kHeight}, // more than half: decoded whole, the resize alone shrinks
        {320, 180, 320, 180},        // exactly half
        {300, 100, 320, 180},        // a smaller eighth would be narrower than the target
        {150, 80, 160, 90},          // a quarter covers it
        {60, 30, 80, 45},            // an eighth is the smallest scale
    };
    for (const Case& c : cases) {
        const auto image = std::get<RgbImage>(decode_stored_jpeg(jpeg, c.fit_w, c.fit_h));
        EXPECT_EQ(image.width, c.decoded_w) << c.fit_w << "x" << c.fit_h;
        EXPECT_EQ(image.height, c.decoded_h) << c.fit_w << "x" << c.fit_h;
        EXPECT_EQ(image.pixels.size(), std::size_t{image.width} * image.height * 3);
    }
}

TEST(PlaybackDecode, TheScaledPathShowsWhatTheFullDecodeAndResizeShow)
{
    const auto jpeg = stored_jpeg();
    const auto full = std::get<RgbImage>(decode_stored_jpeg(jpeg));
    for (const auto& [w, h] : {std::pair{320u, 180u}, std::pair{200u, 112u}, std::pair{100u, 56u}}) {
        const RgbImage reference = resized(full, w, h);
        const RgbImage shown = resized(std::get<RgbImage>(decode_stored_jpeg(jpeg, w, h)), w, h);
        ASSERT_EQ(shown.pixels.size(), reference.pixels.size());
        double error = 0;
        for (std::size_t i = 0; i < shown.pixels.size(); ++i)
            error += std::abs(int(shown.pixels[i]) - int(reference.pixels[i]));
        // The two filters part only along the block's hard edges.
        EXPECT_LT(error / double(shown.pixels.size()), 1.5) << w << "x" << h;
    }
}

TEST(PlaybackDecode, BrokenBytesAreAFormatFailureEvenWithATarget)
{
    const std::vector<std::uint8_t> junk(64, 0x5a);
    const auto decoded = decode_stored_jpeg(junk, 10, 10);
    ASSERT_TRUE(std::holds_alternative<Failure>(decoded));
    EXPECT_EQ(std::get<Failure>(decoded).text.rfind("jpeg format: ", 0), 0u);
    // The kept decompressor still reads a good frame after the broken one.
    EXPECT_TRUE(std::holds_alternative<RgbImage>(decode_stored_jpeg(stored_jpeg(), 160, 90)));
}

} // namespace
} // namespace velqa::gif_engine
