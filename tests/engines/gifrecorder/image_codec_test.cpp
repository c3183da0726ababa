// Playback's decode: the DCT scales down only where the target is at most half the stored size,
// never below the target, and what the playback path shows stays close to the full decode and
// resize; the resize gives the bytes of the plain filter.
#include "image_codec.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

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

// The Lanczos-3 resize written plainly, one channel and one tap at a time: the resize must give
// these very bytes however it is computed.
namespace plain {

double lanczos3(double x)
{
    x = std::abs(x);
    if (x < 1e-12)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    const double px = 3.14159265358979323846 * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// For each target position: the first source index and the normalised float weights.
std::vector<std::pair<std::uint32_t, std::vector<float>>> taps(std::uint32_t source, std::uint32_t target)
{
    const double scale = double(source) / target;
    const double stretch = std::max(scale, 1.0);
    const double support = 3.0 * stretch;
    const std::size_t span = std::size_t(std::ceil(support)) * 2 + 1;
    std::vector<std::pair<std::uint32_t, std::vector<float>>> all;
    for (std::uint32_t t = 0; t < target; ++t) {
        const double centre = (t + 0.5) * scale;
        const auto lo = std::int64_t(std::max(0.0, std::floor(centre - support)));
        const auto hi = std::int64_t(std::min<double>(source, std::ceil(centre + support)));
        std::vector<float> w(std::min<std::size_t>(std::size_t(hi - lo), span));
        double sum = 0.0;
        for (std::size_t k = 0; k < w.size(); ++k) {
            const double v = lanczos3((lo + std::int64_t(k) + 0.5 - centre) / stretch);
            w[k] = float(v);
            sum += v;
        }
        if (sum != 0.0)
            for (float& v : w)
                v = float(v / sum);
        all.emplace_back(std::uint32_t(lo), std::move(w));
    }
    return all;
}

std::vector<std::uint8_t> resize(const std::vector<std::uint8_t>& src, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t tw, std::uint32_t th)
{
    const auto across = taps(width, tw);
    std::vector<float> wide(std::size_t{tw} * height * 3);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t t = 0; t < tw; ++t)
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                for (std::size_t k = 0; k < across[t].second.size(); ++k)
                    sum += across[t].second[k] * src[(std::size_t{y} * width + across[t].first + k) * 3 + c];
                wide[(std::size_t{y} * tw + t) * 3 + c] = sum;
            }
    const auto down = taps(height, th);
    std::vector<std::uint8_t> out(std::size_t{tw} * th * 3);
    for (std::uint32_t t = 0; t < th; ++t)
        for (std::size_t i = 0; i < std::size_t{tw} * 3; ++i) {
            float sum = 0;
            for (std::size_t k = 0; k < down[t].second.size(); ++k)
                sum += down[t].second[k] * wide[(down[t].first + k) * std::size_t{tw} * 3 + i];
            out[t * std::size_t{tw} * 3 + i] = std::uint8_t(std::clamp(sum, 0.0f, 255.0f) + 0.5f);
        }
    return out;
}

} // namespace plain

TEST(PlaybackDecode, TheResizeGivesTheBytesOfThePlainLanczosFilter)
{
    struct Case {
        std::uint32_t width, height, target_width, target_height;
    } cases[] = {
        {192, 108, 160, 90}, // the 1080p to 1600x900 ratio
        {190, 75, 63, 25},   // a strong shrink, the window three times wider
        {37, 29, 101, 64},   // an enlargement
        {120, 40, 119, 40},  // one column less, rows untouched
        {64, 64, 1, 1},      // everything into one pixel
        {5, 3, 2, 7},        // narrower than the filter's window
    };
    std::uint32_t seed = 12345;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " -> " +
                     std::to_string(c.target_width) + "x" + std::to_string(c.target_height));
        std::vector<std::uint8_t> src(std::size_t{c.width} * c.height * 3);
        for (auto& v : src) {
            seed = seed * 1664525u + 1013904223u;
            // Noise with flat runs and full-scale steps: ringing past 0 and 255 gets clamped.
            v = (seed >> 28) < 3 ? std::uint8_t((seed >> 27) & 1 ? 255 : 0) : std::uint8_t(seed >> 24);
        }
        const auto expected = plain::resize(src, c.width, c.height, c.target_width, c.target_height);
        for (const ResizeKernels kernels : {ResizeKernels::fastest, ResizeKernels::baseline}) {
            const auto image =
                resize_rgb(src.data(), src.size(), c.width, c.height, c.target_width, c.target_height, kernels);
            ASSERT_TRUE(std::holds_alternative<RgbImage>(image));
            EXPECT_TRUE(std::get<RgbImage>(image).pixels == expected)
                << (kernels == ResizeKernels::fastest ? "fastest" : "baseline") << " kernels";
        }
    }
}

} // namespace
} // namespace velqa::gif_engine
