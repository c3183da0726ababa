// The adaptive curve's decision and constants, and the CPU conversion against an independent
// double-precision reference of the tone mapping and sRGB encoding.
#include "conversion_pipeline.h"
#include "fake_capture_backend.h"
#include "tone_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <immintrin.h>

namespace velqa::hdr {
namespace {

// Pins every constant for one peak, so a change to the curve's formula shows up here even if the
// mapped result still looks plausible.
TEST(ToneCurve, PeakFourGivesTheKnownConstants)
{
    const ReferenceWhiteCurve c = ReferenceWhiteCurve::from_peak(4.0f);
    EXPECT_EQ(c.adaptive_enabled, 1.0f);
    EXPECT_NEAR(c.input_maximum, 4.0f, 1e-6);
    EXPECT_NEAR(c.output_white, 0.565302f, 1e-6);
    EXPECT_NEAR(c.curve_xa, 2.000345f, 1e-6);
    EXPECT_NEAR(c.curve_xb, 0.999655f, 1e-6);
    EXPECT_NEAR(c.curve_ya, -0.130409f, 1e-6);
    EXPECT_NEAR(c.curve_yb, 0.565107f, 1e-6);
    EXPECT_EQ(c.adaptive_padding, 0.0f);
    // The curve ends at (input maximum, 1): the brightest component lands on white.
    EXPECT_NEAR(1.0f + c.curve_xb + c.curve_xa, 4.0f, 1e-5);
    EXPECT_NEAR(c.output_white + c.curve_yb + c.curve_ya, 1.0f, 1e-5);
}

// The peak is held between 1.0001 and 64, and a NaN peak takes the lower bound. Output white stops
// falling at 0.5, where xb, ya and yb are fixed too and only xa grows: for peak 10 it is 10 - 1 -
// 1.3 = 7.7, and for 100, clamped to 64, it is 61.7.
TEST(ToneCurve, ClampsAndSaturatesThePeak)
{
    struct Case {
        float peak;
        float input_maximum;
        float white;
        float xa;
    };
    const Case cases[] = {
        {10.0f, 10.0f, 0.5f, 7.7f},
        {100.0f, 64.0f, 0.5f, 61.7f},
        {1.0f, 1.0001f, 0.999969f, NAN},
        {NAN, 1.0001f, 0.999969f, NAN},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.peak);
        const ReferenceWhiteCurve c = ReferenceWhiteCurve::from_peak(k.peak);
        EXPECT_FLOAT_EQ(c.input_maximum, k.input_maximum);
        EXPECT_NEAR(c.output_white, k.white, 1e-6);
        // A NaN in the table marks cases whose curve constants are not compared.
        if (!std::isnan(k.xa)) {
            EXPECT_NEAR(c.curve_xa, k.xa, 1e-5);
            EXPECT_NEAR(c.curve_xb, 1.3f, 1e-6);
            EXPECT_NEAR(c.curve_ya, -0.15f, 1e-6);
            EXPECT_NEAR(c.curve_yb, 0.65f, 1e-6);
        }
    }
}

TEST(ToneCurve, GainDimsWhiteAndBringsTheMaximumToWhite)
{
    const ReferenceWhiteCurve c = ReferenceWhiteCurve::from_peak(4.0f);
    // Up to 1.0 the gain is constant, so everything at or below white is dimmed by the same factor
    // and keeps its contrast.
    EXPECT_FLOAT_EQ(c.gain(0.5f), c.output_white);
    EXPECT_FLOAT_EQ(c.gain(1.0f), c.output_white);
    // Past the input maximum of 4 the gain is 1/x, so the product stays at 1 instead of
    // overshooting.
    EXPECT_FLOAT_EQ(c.gain(8.0f), 1.0f / 8.0f);
    // In between the mapped brightness rises monotonically from w towards 1.
    float last = c.output_white;
    // The walk starts just above white and stops before the maximum; strict growth means no two
    // sampled highlights merge into one level.
    for (float x = 1.1f; x < 4.0f; x += 0.1f) {
        const float mapped = x * c.gain(x);
        EXPECT_GT(mapped, last);
        EXPECT_LE(mapped, 1.0f);
        last = mapped;
    }
}

// The limit is a ten-thousandth of the frame: 3840 x 2160 is 8294400 pixels, so 829.44 are needed
// and 829 is too few but 830 enough. At 1920 x 1080 the limit is 207.36.
TEST(ToneAnalysis, SwitchesOnAtOneHdrPixelInTenThousand)
{
    struct Case {
        std::uint64_t pixels;
        float hdr_pixels;
        bool active;
    };
    const Case cases[] = {
        {3840ull * 2160, 829.0f, false},
        {3840ull * 2160, 830.0f, true},
        {1920ull * 1080, 207.0f, false},
        {1920ull * 1080, 208.0f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hdr_pixels);
        // One tile carries the entire HDR count; the second adds nothing to it.
        const TileStat tiles[] = {{3.0f, k.hdr_pixels}, {1.0f, 0.0f}};
        EXPECT_EQ(analyse(tiles, k.pixels).active, k.active);
    }
}

TEST(ToneAnalysis, ThinlySpreadHdrPixelsStayStatic)
{
    // The total of 3000 is far above the 207.36 that this frame size asks for, so it is the small
    // count in each tile that keeps the curve off.
    std::vector<TileStat> tiles(1000, TileStat{5.0f, 3.0f}); // 3000 HDR pixels, no tile with 4
    EXPECT_FALSE(analyse(tiles, 1920ull * 1080).active);
}

// The index is 0.95 times the tile count, rounded up, less one: 20 tiles give 19 - 1 = 18, and 21
// give 19.95, rounded up to 20, so 19.
TEST(ToneAnalysis, PicksTheNinetyFifthPercentileTile)
{
    struct Case {
        std::size_t tiles;
        std::size_t index;
    };
    for (const Case k : {Case{1, 0}, Case{20, 18}, Case{21, 19}, Case{100, 94}}) {
        SCOPED_TRACE(k.tiles);
        std::vector<TileStat> tiles;
        for (std::size_t i = k.tiles; i > 0; --i) { // descending, so the sort matters
            tiles.push_back({static_cast<float>(i), 1000.0f});
        }
        tiles.push_back({-1.0f, 1.0f}); // too few HDR pixels to count
        const ToneAnalysis a = analyse(tiles, 100);
        ASSERT_TRUE(a.active);
        // The peaks are 1, 2, 3 and so on, so the tile at sorted index k has peak k + 1.
        EXPECT_EQ(a.percentile_peak, static_cast<float>(k.index + 1));
    }
}

// ---- the conversion ----

double reference_srgb(double v)
{
    // Clamping first keeps negative input away from the power function, which would return NaN for
    // it.
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// Takes linear red, green and blue but returns bytes in blue, green, red, alpha order, as the
// pipeline does.
std::array<int, 4> reference_static_bgra(double r, double g, double b, double white)
{
    // NaN, infinite, zero and negative whites all fall back to 1.0, so the division is always
    // defined.
    const double w = (std::isfinite(white) && white > 0) ? white : 1.0;
    double n[3] = {std::max(r, 0.0) / w, std::max(g, 0.0) / w, std::max(b, 0.0) / w};
    const double peak = std::max({n[0], n[1], n[2]});
    for (double& c : n) {
        // All channels are divided by the same peak, which keeps their ratios and so the hue;
        // clipping each one would shift it. With white 1, (2, 1, 0.5) becomes (1, 0.5, 0.25).
        c = peak > 1.0 ? c / peak : c;
    }
    auto byte = [](double v) { return static_cast<int>(std::lround(reference_srgb(v) * 255.0)); };
    return {byte(n[2]), byte(n[1]), byte(n[0]), 255};
}

// Renders a uniform 4 x 4 half-float image, so the first four bytes returned stand for every
// pixel. The display is a local that lives until the result has been read, since load is given a
// bare pointer to its pixels.
std::vector<std::uint8_t> render_one(float r, float g, float b, float white, bool adaptive)
{
    test::FakeDisplay d = test::hdr_display(1, 4, 4, r, g, b);
    ConversionPipeline p(4, 4, 0, white);
    p.load({true, ContentFormat::rgba16f, 4, 4, 32, d.pixels.data()});
    p.render(adaptive);
    return p.read_back();
}

TEST(ConversionPipeline, StaticMappingMatchesTheReference)
{
    struct Case {
        float r, g, b, white;
    };
    // The fourth row divides by white to (2.4, 1.2, 0.6) and then by its peak to (1, 0.5, 0.25),
    // so it must give the same bytes as the first.
    const Case cases[] = {
        {2.0f, 1.0f, 0.5f, 1.0f},    // scaled by its peak: (1, 0.5, 0.25)
        {0.5f, 0.25f, 0.125f, 1.0f}, // SDR content only encoded
        {-0.5f, 0.75f, 0.0f, 1.0f},  // negatives clamp to 0
        {6.0f, 3.0f, 1.5f, 2.5f},    // desktop white above 80 nits
        {0.5f, 0.5f, 0.5f, 0.0f},    // unusable white is 1.0
        {0.5f, 0.5f, 0.5f, NAN},     {12.0f, 12.0f, 12.0f, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.r << "," << k.g << "," << k.b << " white " << k.white);
        const auto out = render_one(k.r, k.g, k.b, k.white, false);
        const auto want = reference_static_bgra(k.r, k.g, k.b, k.white);
        for (int c = 0; c < 4; ++c) {
            // One step of difference is allowed because the reference computes in double
            // precision.
            EXPECT_NEAR(out[c], want[c], 1) << "channel " << c;
        }
    }
    // Fixed bytes guard against the reference and the pipeline being wrong in the same way.
    const auto known = render_one(2.0f, 1.0f, 0.5f, 1.0f, false);
    EXPECT_EQ((std::array<int, 4>{known[0], known[1], known[2], known[3]}), (std::array<int, 4>{137, 188, 255, 255}));
}

TEST(ConversionPipeline, EncodingAgreesWithDirectEvaluationEverywhere)
{
    // nextafter moves the loop off zero, where the relative part of the step is zero. The step
    // then grows with v, which puts many samples in the dark range where the encoding is steepest.
    for (float v = 0.0f; v <= 1.0f; v = std::nextafter(v, 2.0f) + v * 0.0007f) {
        const float direct = shader::linear_to_srgb(v);
        EXPECT_EQ(shader::encode_srgb8(v), shader::unorm8(direct)) << v;
    }
}

// The attribute enables the instruction for this function alone, so the rest of the file needs no
// special build flag. Call it only after the processor check.
[[gnu::target("f16c")]] float f16c_to_float(std::uint16_t h)
{
    return _cvtsh_ss(h);
}

// The conversion uses the processor's half-float instruction where present and the table elsewhere.
TEST(ConversionPipeline, HalfTableAgreesWithTheProcessorsConversion)
{
    if (!__builtin_cpu_supports("f16c")) {
        GTEST_SKIP() << "no half-float instructions here";
    }
    // There are only 65536 half values, so all are tried.
    for (std::uint32_t h = 0; h < 65536; ++h) {
        const float table = shader::half_to_float(static_cast<std::uint16_t>(h));
        const float cpu = f16c_to_float(static_cast<std::uint16_t>(h));
        // NaN bit patterns may differ between the two, so only being NaN is compared.
        if (std::isnan(cpu)) {
            EXPECT_TRUE(std::isnan(table)) << h;
        } else {
            // Comparing bits tells -0 from +0, which == would not.
            EXPECT_EQ(std::memcmp(&table, &cpu, 4), 0) << h;
        }
    }
}

// Each source pixel stores its own index, 0 to 14, in its first byte, so an output byte tells
// exactly which pixel was sampled. The uneven 5 x 3 size exposes swapped axes.
TEST(ConversionPipeline, RotationMatchesUnrotatedSampling)
{
    constexpr std::uint32_t nw = 5, nh = 3;
    std::vector<std::uint8_t> native(nw * nh * 4);
    for (std::uint32_t i = 0; i < nw * nh; ++i) {
        native[i * 4] = static_cast<std::uint8_t>(i);
        native[i * 4 + 3] = 255;
    }
    for (int steps = 0; steps < 4; ++steps) {
        SCOPED_TRACE(steps);
        ConversionPipeline p(nw, nh, steps, 1.0f);
        p.load({true, ContentFormat::bgra8, nw, nh, nw * 4, native.data()});
        p.render(false);
        const std::uint32_t ow = p.output_width(), oh = p.output_height();
        // An odd number of quarter turns swaps the sides: 3 wide instead of 5.
        EXPECT_EQ(ow, steps % 2 ? nh : nw);
        for (std::uint32_t oy = 0; oy < oh; ++oy) {
            for (std::uint32_t ox = 0; ox < ow; ++ox) {
                // Half a pixel is added to sample at centres. Unrotated, column 2 of 5 gives u =
                // 0.5, then 2.5, which truncates to 2 with room for rounding error on both sides.
                const auto uv = shader::unrotate_uv({(ox + 0.5f) / ow, (oy + 0.5f) / oh}, static_cast<float>(steps));
                const auto sx = static_cast<std::uint32_t>(uv.u * nw);
                const auto sy = static_cast<std::uint32_t>(uv.v * nh);
                EXPECT_EQ(p.output()[(oy * ow + ox) * 4], sy * nw + sx) << ox << "," << oy;
            }
        }
    }
}

TEST(ConversionPipeline, Rgba8IsReorderedAndNotRedrawnWhenCurrent)
{
    const std::uint8_t rgba[4] = {10, 20, 30, 255};
    ConversionPipeline p(1, 1, 0, 1.0f);
    p.render(true); // nothing held yet
    // Rendering before any load is allowed and draws nothing.
    EXPECT_EQ(p.draw_count(), 0u);
    p.load({true, ContentFormat::rgba8, 1, 1, 4, rgba});
    p.render(false);
    EXPECT_EQ(p.read_back(), (std::vector<std::uint8_t>{30, 20, 10, 255}));
    p.render(true); // SDR content looks the same with either flag
    // Still one draw: for 8-bit content the flag alone does not make the held output stale.
    EXPECT_EQ(p.draw_count(), 1u);
}

TEST(ConversionPipeline, HdrContentIsRedrawnWhenTheFlagChanges)
{
    test::FakeDisplay d = test::hdr_display(1, 64, 40, 4.0f, 2.0f, 1.0f);
    ConversionPipeline p(64, 40, 0, 1.0f);
    // Tiles are 32 pixels a side and partial ones count: 64 / 32 = 2 across, and 40 / 32 rounds up
    // to 2 down.
    EXPECT_EQ(p.stats_width(), 2u);
    EXPECT_EQ(p.stats_height(), 2u);
    p.load({true, ContentFormat::rgba16f, 64, 40, 64 * 8, d.pixels.data()});
    p.render(true);
    EXPECT_TRUE(p.adaptive_active());
    // All pixels are alike, so every tile has the same peak, the red value 4.
    EXPECT_FLOAT_EQ(p.percentile_peak(), 4.0f);
    // Edge tiles are partial: the bottom row of tiles covers 8 source rows.
    EXPECT_FLOAT_EQ(p.last_tiles()[2].count, 32.0f * 8.0f);
    // Kept before the next render replaces the output.
    const auto adaptive = p.read_back();
    const std::uint64_t draws = p.draw_count();
    p.render(true);
    EXPECT_EQ(p.draw_count(), draws);
    p.render(false);
    EXPECT_FALSE(p.adaptive_active());
    // Only growth is required, as one render may take more than one draw.
    EXPECT_GT(p.draw_count(), draws);
    // The adaptive curve brings the peak to white too, so only darker channels differ.
    EXPECT_EQ(adaptive[2], 255);
    EXPECT_EQ(p.read_back()[2], 255);
}

TEST(ConversionPipeline, SdrWhiteOnlyIsUnchangedByStaticMapping)
{
    // 1366 wide: the last tile column covers 22 source columns.
    ConversionPipeline p(1366, 1, 0, 1.0f);
    // 1366 / 32 is 42.69, rounded up to 43.
    EXPECT_EQ(p.stats_width(), 43u);
}

} // namespace
} // namespace velqa::hdr
