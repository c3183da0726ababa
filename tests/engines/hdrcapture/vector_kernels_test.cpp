// The vector kernels of the HDR conversion must give exactly the bytes and statistics of the
// one-pixel-at-a-time reference: any difference is a fault, not a rounding detail.
#include "conversion_pipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace velqa::hdr {
namespace {

// Half-floats of every kind: uniform bit patterns (NaNs, infinities, subnormals, negatives) mixed
// with values around white and the highlights the adaptive curve works on.
std::vector<std::uint16_t> random_halves(std::size_t count, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::uint32_t> any(0, 0xFFFF);
    std::uniform_int_distribution<std::uint32_t> near_white(0x3000, 0x4700); // about 0.125 .. 7
    std::vector<std::uint16_t> out(count);
    for (std::uint16_t& h : out) {
        h = static_cast<std::uint16_t>(rng() % 4 == 0 ? any(rng) : near_white(rng));
    }
    return out;
}

struct Rendered {
    std::vector<std::uint8_t> bytes;
    std::vector<TileStat> tiles;
    bool adaptive_active;
    float peak;
};

Rendered render(const std::vector<std::uint16_t>& frame, std::uint32_t w, std::uint32_t h, int steps, float white,
                bool adaptive, bool vector)
{
    ConversionPipeline p(w, h, steps, white);
    p.set_vector_kernels(vector);
    p.load(
        {true, ContentFormat::rgba16f, w, h, std::size_t{w} * 8, reinterpret_cast<const std::uint8_t*>(frame.data())});
    p.render(adaptive);
    return {p.read_back(), p.last_tiles(), p.adaptive_active(), p.percentile_peak()};
}

bool same_bits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(VectorKernels, GiveTheReferenceBytesForEveryRotationWhiteAndMode)
{
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("f16c")) {
        GTEST_SKIP() << "no vector kernels on this processor";
    }
    // Widths that leave a remainder after groups of eight and tiles cut at the edge.
    struct Size {
        std::uint32_t w, h;
    };
    for (const Size size : {Size{203, 77}, Size{64, 40}}) {
        const auto frame = random_halves(std::size_t{size.w} * size.h * 4, size.w);
        for (int steps = 0; steps < 4; ++steps) {
            for (const float white : {1.0f, 2.5f}) {
                for (const bool adaptive : {false, true}) {
                    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " rotation " << steps << " white "
                                                    << white << " adaptive " << adaptive);
                    const Rendered ref = render(frame, size.w, size.h, steps, white, adaptive, false);
                    const Rendered vec = render(frame, size.w, size.h, steps, white, adaptive, true);
                    ASSERT_EQ(vec.bytes.size(), ref.bytes.size());
                    std::size_t differing = 0;
                    for (std::size_t i = 0; i < ref.bytes.size(); ++i) {
                        differing += vec.bytes[i] != ref.bytes[i];
                    }
                    EXPECT_EQ(differing, 0u);
                    ASSERT_EQ(vec.tiles.size(), ref.tiles.size());
                    for (std::size_t i = 0; i < ref.tiles.size(); ++i) {
                        EXPECT_TRUE(same_bits(vec.tiles[i].peak, ref.tiles[i].peak)) << "tile " << i;
                        EXPECT_TRUE(same_bits(vec.tiles[i].count, ref.tiles[i].count)) << "tile " << i;
                    }
                    EXPECT_EQ(vec.adaptive_active, ref.adaptive_active);
                    EXPECT_TRUE(same_bits(vec.peak, ref.peak));
                }
            }
        }
    }
}

// A frame whose upper half is bright enough that the adaptive curve is active, so its gain is
// compared too; the lower half is under white with a NaN now and then, where the curve still
// applies to the NaN pixel.
TEST(VectorKernels, GiveTheReferenceBytesWithTheAdaptiveCurveActive)
{
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("f16c")) {
        GTEST_SKIP() << "no vector kernels on this processor";
    }
    constexpr std::uint32_t w = 131, h = 67;
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::uint32_t> bright(0x3C00, 0x4A00); // 1 .. 12
    std::uniform_int_distribution<std::uint32_t> dim(0x2000, 0x3B00);    // under white
    std::vector<std::uint16_t> frame(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const bool upper = i < frame.size() / 2;
        frame[i] = static_cast<std::uint16_t>(upper ? bright(rng) : (rng() % 97 == 0 ? 0x7E00 : dim(rng)));
    }
    for (int steps = 0; steps < 4; ++steps) {
        SCOPED_TRACE(steps);
        const Rendered ref = render(frame, w, h, steps, 1.0f, true, false);
        const Rendered vec = render(frame, w, h, steps, 1.0f, true, true);
        ASSERT_TRUE(ref.adaptive_active);
        EXPECT_EQ(vec.bytes, ref.bytes);
        EXPECT_TRUE(same_bits(vec.peak, ref.peak));
    }
}

} // namespace
} // namespace velqa::hdr
