// The flat interface of the smart erase engine, exercised as the canvas calls it.
#include "erase_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using velqa::test::EraseCase;
using velqa::test::Rgba;

// The three colour channels differ, so a fill that swapped two of them would not compare equal.
const auto kUniform = [](std::uint32_t, std::uint32_t) { return Rgba{10, 200, 30, 255}; };

// A non-zero return asks the engine to stop, so this one cancels at the first poll.
std::uint8_t cancel_always(void*)
{
    return 1;
}

// Each case starts from the same opaque 64 x 64 picture with a fully set 10 x 10 mask at (20, 20)
// and changes one aspect of it before the call.
TEST(SmartEraseContract, ResultCodes)
{
    struct Case {
        const char* name;
        std::function<void(EraseCase&)> prepare;
        int32_t expected;
        // True where nothing is filled. run() zeroes the output buffer first, so finding the
        // source pixels there shows that the engine itself wrote them back.
        bool out_is_source;
    };
    const Case cases[] = {
        {"all-zero mask", [](EraseCase& c) { std::fill(c.mask.begin(), c.mask.end(), 0); }, 0, true},
        {"mask only over transparent pixels",
         [](EraseCase& c) {
             // Alpha becomes 0 exactly in the mask rectangle and 255 elsewhere: the mask is set,
             // yet it covers no visible pixel that needs a fill.
             for (std::uint32_t y = 0; y < c.height; ++y) {
                 for (std::uint32_t x = 0; x < c.width; ++x)
                     c.pixels[(y * c.width + x) * 4 + 3] = (x >= 20 && x < 30 && y >= 20 && y < 30) ? 0 : 255;
             }
         },
         0, true},
        {"hole inside fully transparent pixels",
         [](EraseCase& c) {
             // The reverse of the case above: the hole is visible but everything around it has
             // alpha 0, so no surrounding colour is left to fill from.
             for (std::uint32_t y = 0; y < c.height; ++y) {
                 for (std::uint32_t x = 0; x < c.width; ++x)
                     c.pixels[(y * c.width + x) * 4 + 3] = (x >= 20 && x < 30 && y >= 20 && y < 30) ? 255 : 0;
             }
         },
         -3, true},
        {"uniform colour", [](EraseCase&) {}, 1, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        EraseCase c(64, 64, kUniform);
        c.hole(20, 20, 10, 10);
        // Must follow hole(), which assigns the mask afresh and would undo the change made by the
        // all-zero case.
        tc.prepare(c);
        EXPECT_EQ(c.run(), tc.expected);
        if (tc.out_is_source) {
            EXPECT_EQ(c.out, c.source_rect());
        }
    }
}

// Calls the engine directly because run() fixes the byte-order flag at 0. The same bytes go in for
// both values and must come out at the same positions, so the output keeps the byte order of the
// input.
TEST(SmartEraseContract, UniformSurroundingsFillWithExactlyThatColourInBothByteOrders)
{
    for (const std::uint8_t bgra : {0, 1}) {
        SCOPED_TRACE(int(bgra));
        EraseCase c(96, 80, kUniform);
        c.hole(30, 25, 20, 15);
        c.scribble();
        // run() would size this buffer. Here it is done by hand: 20 x 15 pixels of 4 bytes give
        // the 1200 bytes passed as the output length.
        c.out.assign(20 * 15 * 4, 0);
        ASSERT_EQ(smart_erase_fill(c.pixels.data(), c.pixels.size(), 96, 80, 96 * 4, bgra, 30, 25, 20, 15,
                                   c.mask.data(), nullptr, nullptr, c.out.data(), c.out.size()),
                  SMART_ERASE_SURFACE);
        for (std::size_t i = 0; i < c.out.size(); i += 4) {
            ASSERT_EQ(c.out[i + 0], 10);
            ASSERT_EQ(c.out[i + 1], 200);
            ASSERT_EQ(c.out[i + 2], 30);
            ASSERT_EQ(c.out[i + 3], 255);
        }
    }
}

// Each row takes a valid call and spoils one argument; the empty mask also sets the output length
// to 0, so that the length agrees with the mask. In the wrapping rows 0xFFFFFFFB + 10 is 5 in 32
// bits, which would seem to lie inside the 64-pixel picture.
TEST(SmartEraseContract, InvalidArgumentsLeaveTheOutputUntouched)
{
    EraseCase c(64, 64, kUniform);
    c.hole(20, 20, 10, 10);
    const std::uint64_t len = 10 * 10 * 4;
    struct Case {
        const char* name;
        const std::uint8_t* pixels;
        std::uint64_t pixels_len;
        std::uint32_t width, height;
        std::uint64_t stride;
        std::uint32_t mask_x, mask_y, mask_w, mask_h;
        const std::uint8_t* mask;
        std::uint64_t out_len;
    };
    const std::uint8_t* px = c.pixels.data();
    const std::uint8_t* mk = c.mask.data();
    const std::uint64_t plen = c.pixels.size();
    const Case cases[] = {
        {"null pixels", nullptr, plen, 64, 64, 256, 20, 20, 10, 10, mk, len},
        {"null mask", px, plen, 64, 64, 256, 20, 20, 10, 10, nullptr, len},
        {"zero height", px, plen, 64, 0, 256, 20, 20, 10, 10, mk, len},
        {"zero width", px, plen, 0, 64, 256, 20, 20, 10, 10, mk, len},
        {"stride shorter than a row", px, plen, 64, 64, 255, 20, 20, 10, 10, mk, len},
        {"stride overflows", px, plen, 64, 64, std::numeric_limits<std::uint64_t>::max() / 2, 20, 20, 10, 10, mk, len},
        {"pixels too short", px, plen - 1, 64, 64, 256, 20, 20, 10, 10, mk, len},
        {"empty mask", px, plen, 64, 64, 256, 20, 20, 0, 10, mk, 0},
        {"mask past the right edge", px, plen, 64, 64, 256, 60, 20, 10, 10, mk, len},
        {"mask past the bottom edge", px, plen, 64, 64, 256, 20, 60, 10, 10, mk, len},
        // 32-bit sums that wrap to a small number must not pass.
        {"mask_x + mask_w wraps", px, plen, 64, 64, 256, 0xFFFFFFFBu, 20, 10, 10, mk, len},
        {"mask_y + mask_h wraps", px, plen, 64, 64, 256, 20, 0xFFFFFFFBu, 10, 10, mk, len},
        {"out_len one byte short", px, plen, 64, 64, 256, 20, 20, 10, 10, mk, len - 1},
        {"out_len one byte long", px, plen, 64, 64, 256, 20, 20, 10, 10, mk, len + 1},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // One byte more than the mask needs, so the row that claims len + 1 bytes still describes
        // real storage. The 0xAB pattern makes a stray write visible, including a zero fill.
        std::vector<std::uint8_t> out(len + 1, 0xAB);
        EXPECT_EQ(smart_erase_fill(tc.pixels, tc.pixels_len, tc.width, tc.height, tc.stride, 0, tc.mask_x, tc.mask_y,
                                   tc.mask_w, tc.mask_h, tc.mask, nullptr, nullptr, out.data(), tc.out_len),
                  SMART_ERASE_INVALID);
        EXPECT_EQ(out, std::vector<std::uint8_t>(len + 1, 0xAB));
    }
    // The loop passes a real buffer for every row, so a null output needs a call of its own.
    EXPECT_EQ(smart_erase_fill(px, plen, 64, 64, 256, 0, 20, 20, 10, 10, mk, nullptr, nullptr, nullptr, len),
              SMART_ERASE_INVALID);
}

TEST(SmartEraseContract, CancelAtTheFirstPollStopsBeforeAnyWork)
{
    // Noise rather than a flat colour, so that the comparison with the source depends on every
    // pixel being in its own place.
    EraseCase c(64, 64, velqa::test::noise);
    c.hole(20, 20, 10, 10);
    EXPECT_EQ(c.run(cancel_always), SMART_ERASE_CANCELLED);
    EXPECT_EQ(c.out, c.source_rect());
}

// A late cancel must discard whatever has been computed so far: the output has to equal the
// source, with no partly filled pixels.
TEST(SmartEraseContract, CancelDuringPatchSynthesisLeavesTheSource)
{
    EraseCase c(160, 160, velqa::test::noise);
    c.hole(50, 50, 60, 60);
    std::atomic<int> polls{0};
    const auto after_many = [](void* ctx) -> std::uint8_t {
        // fetch_add returns the count before the increment, so polls 1 to 201 answer 0 and the
        // 202nd is the first to ask for a stop.
        return static_cast<std::atomic<int>*>(ctx)->fetch_add(1) > 200 ? 1 : 0;
    };
    EXPECT_EQ(c.run(after_many, &polls), SMART_ERASE_CANCELLED);
    // Shows that the engine went on past the early polls, so the stop did not come from the start
    // of the call.
    EXPECT_GT(polls.load(), 200);
    EXPECT_EQ(c.out, c.source_rect());
}

TEST(SmartEraseContract, CancelAtAnyEarlyPollStopsThereOnTheCallingThread)
{
    // A region of several hundred rows of cells: the first polls fall before and inside the grid
    // build, which runs on the workers while the polls stay on the calling thread.
    struct Poll {
        // The number of the poll that asks for the stop, counted from 1.
        int stop_at = 0;
        int polls = 0;
        // Taken when the Poll is built, which happens on the test's thread, the same one that then
        // calls run().
        std::thread::id caller = std::this_thread::get_id();
        bool off_thread = false;
    };
    // Captures nothing, so that it converts to the plain function pointer the engine takes; its
    // state travels through ctx.
    const auto stop_at = [](void* ctx) -> std::uint8_t {
        auto* p = static_cast<Poll*>(ctx);
        // Or-ed in, so one poll from another thread stays recorded even if later polls come from
        // the caller.
        p->off_thread |= std::this_thread::get_id() != p->caller;
        // Equality, not >=: just the k-th poll answers 1, and a later one would answer 0 again.
        // The engine therefore has to act on that one answer, and the poll count checked below
        // must stop at exactly k.
        return ++p->polls == p->stop_at ? 1 : 0;
    };
    EraseCase c(400, 400, velqa::test::noise);
    c.hole(100, 100, 200, 200);
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        Poll poll;
        poll.stop_at = k;
        EXPECT_EQ(c.run(stop_at, &poll), SMART_ERASE_CANCELLED);
        EXPECT_EQ(poll.polls, k);
        EXPECT_FALSE(poll.off_thread);
        EXPECT_EQ(c.out, c.source_rect());
    }
}

// One pixel with alpha 0 sits under a set mask byte. All four of its bytes must come through, even
// the colour that cannot be seen, while its right-hand neighbour is filled as usual.
TEST(SmartEraseContract, TransparentPixelsInsideTheMaskKeepTheirSourceValue)
{
    EraseCase c(80, 80, kUniform);
    c.hole(20, 20, 30, 30);
    const std::uint8_t clear[4] = {1, 2, 3, 0};
    std::copy_n(clear, 4, &c.pixels[(30 * 80 + 30) * 4]);
    ASSERT_EQ(c.run(), SMART_ERASE_SURFACE);
    EXPECT_TRUE(std::equal(clear, clear + 4, c.out_at(30, 30)));
    // Green is 200 in the surroundings and 2 in the clear pixel, so a fill that mixed in the
    // neighbour would miss this value.
    EXPECT_EQ(c.out_at(31, 30)[1], 200);
}

TEST(SmartEraseContract, RegionsAboveTheCellLimitAreFilledOnACoarserGrid)
{
    // 1200 x 1200 hole: the work region exceeds 2^20 pixels, so cells stand for 2 x 2 pixels and the
    // fill is interpolated. A transparent band inside the hole leaves cells without visible pixels,
    // which the interpolation must not blend in (they hold no colour).
    EraseCase c(1400, 1400, [](std::uint32_t x, std::uint32_t) {
        // Columns 701 to 711 are 11 wide, so five whole 2-pixel cell columns fall inside the band
        // whether cells start on even or odd columns.
        return x >= 701 && x < 712 ? Rgba{0, 0, 0, 0} : Rgba{10, 200, 30, 255};
    });
    c.hole(100, 100, 1200, 1200);
    ASSERT_EQ(c.run(), SMART_ERASE_SURFACE);
    for (std::uint32_t y = 100; y < 1300; ++y) {
        for (std::uint32_t x = 100; x < 1300; ++x) {
            const std::uint8_t* p = c.out_at(x, y);
            // Band pixels keep their source bytes; the rest must match exactly, without tolerance.
            // An equal blend with an empty cell, for example, would turn red 10 into 5.
            if (x >= 701 && x < 712) {
                ASSERT_TRUE(std::equal(p, p + 4, c.source_at(x, y))) << x << "," << y;
                continue;
            }
            ASSERT_EQ(p[0], 10) << x << "," << y;
            ASSERT_EQ(p[1], 200) << x << "," << y;
            ASSERT_EQ(p[2], 30) << x << "," << y;
        }
    }
}

// Red rises and blue falls by one level per column, so each channel is a plane over x and y. At
// column 100 the expected fill is 100, 100, 155, with one level allowed for rounding.
TEST(SmartEraseMethods, HorizontalRampIsFilledByThePlane)
{
    EraseCase c(200, 160, [](std::uint32_t x, std::uint32_t) {
        return Rgba{static_cast<std::uint8_t>(x), 100, static_cast<std::uint8_t>(255 - x), 255};
    });
    c.hole(80, 60, 40, 40);
    c.scribble();
    ASSERT_EQ(c.run(), SMART_ERASE_SURFACE);
    for (std::uint32_t y = 60; y < 100; ++y) {
        for (std::uint32_t x = 80; x < 120; ++x) {
            const std::uint8_t* p = c.out_at(x, y);
            ASSERT_NEAR(p[0], x, 1) << x << "," << y;
            ASSERT_NEAR(p[1], 100, 1);
            ASSERT_NEAR(p[2], 255 - x, 1);
        }
    }
}

// The hole starts at column 85, which is 5 columns into a stripe period, and its 30 columns are no
// multiple of 8. A copy shifted by anything but whole periods would therefore differ.
TEST(SmartEraseMethods, StripesOfPeriodEightAreReproducedExactly)
{
    const auto stripes = [](std::uint32_t x, std::uint32_t) {
        // Steps of 30 from 0 to 210, so no value wraps in a byte.
        const std::uint8_t v = static_cast<std::uint8_t>((x % 8) * 30);
        return Rgba{v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2), 255};
    };
    EraseCase c(200, 200, stripes);
    c.hole(85, 85, 30, 30);
    // Saved before scribble(), which overwrites the masked source pixels with magenta.
    const std::vector<std::uint8_t> expected = c.source_rect();
    c.scribble();
    ASSERT_EQ(c.run(), SMART_ERASE_PERIODIC);
    EXPECT_EQ(c.out, expected);
}

// The red channel is a bowl with its lowest point, 40, at the centre of the hole. A plane cannot
// follow it, and the pattern does not repeat.
TEST(SmartEraseMethods, SmoothCurvedSurroundingsUseTheMembrane)
{
    EraseCase c(200, 200, [](std::uint32_t x, std::uint32_t y) {
        const double dx = x - 100.0, dy = y - 100.0;
        // lround returns long, so the bound is written 255L to give std::min two arguments of one
        // type. The bound matters away from the centre: at the corner (0, 0) the formula gives
        // 1040.
        const auto v = static_cast<std::uint8_t>(std::min(255L, std::lround(40.0 + (dx * dx + dy * dy) / 20.0)));
        return Rgba{v, 90, static_cast<std::uint8_t>(200 - v / 2), 255};
    });
    c.hole(80, 80, 40, 40);
    c.scribble();
    ASSERT_EQ(c.run(), SMART_ERASE_MEMBRANE);
    // The membrane stays between the lowest (60) and highest (80) values around the hole.
    for (std::size_t i = 0; i < c.out.size(); i += 4) {
        // The bounds leave 2 levels of slack on either side of 60 to 80. The bowl's own value of
        // 40 at the centre would fail, so the check asks for a fill drawn from the rim.
        ASSERT_GE(c.out[i], 58);
        ASSERT_LE(c.out[i], 82);
    }
}

TEST(SmartEraseMethods, NoiseGoesToPatchSynthesisWithColoursFromItsSurroundings)
{
    EraseCase c(160, 160, [](std::uint32_t x, std::uint32_t y) {
        // Noise of only two colours, so that every filled pixel must be one of them.
        return (velqa::test::hash32(y * 977u + x) & 1) ? Rgba{20, 20, 20, 255} : Rgba{220, 220, 220, 255};
    });
    c.hole(60, 60, 40, 40);
    ASSERT_EQ(c.run(), SMART_ERASE_PATCH);
    // Pixels nearer to 20 than to 220, split at the midpoint of 120. The hole has 1600 pixels, so
    // the count has to lie strictly between 160 and 1440.
    std::size_t dark = 0;
    for (std::size_t i = 0; i < c.out.size(); i += 4) {
        ASSERT_TRUE(c.out[i] >= 15 && c.out[i] <= 225);
        dark += c.out[i] < 120 ? 1 : 0;
    }
    // Neither colour wins the whole hole.
    EXPECT_GT(dark, c.out.size() / 4 / 10);
    EXPECT_LT(dark, c.out.size() / 4 * 9 / 10);
}

// Noise sends the fill through patch synthesis, where the work is split among threads; the split
// must not show in the result.
TEST(SmartEraseThreads, OutputIsByteIdenticalForOneTwoAndEightThreads)
{
    EraseCase c(360, 300, velqa::test::noise);
    c.hole(100, 90, 150, 110);
    std::vector<std::uint8_t> first;
    for (const char* threads : {"1", "2", "8"}) {
        SCOPED_TRACE(threads);
        setenv("VELQA_SMART_ERASE_THREADS", threads, 1);
        ASSERT_EQ(c.run(), SMART_ERASE_PATCH);
        // The single-thread output becomes the reference for the runs with 2 and 8 threads.
        if (first.empty())
            first = c.out;
        else
            EXPECT_EQ(c.out, first);
    }
    // The environment belongs to the whole process, so without this later tests would run with the
    // last count set here.
    unsetenv("VELQA_SMART_ERASE_THREADS");
}

// 64-bit FNV-1a over the output bytes, relying on unsigned arithmetic that wraps modulo 2^64. It
// stands in for storing whole expected images in the tests.
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::uint8_t b : bytes) {
        // The XOR comes before the multiplication. Swapping the two gives a different hash and
        // would invalidate every known value below.
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

// A screen-like picture: a soft gradient, stripes of "text" and blocks of noise, so that the
// fill runs patch synthesis over several pyramid levels.
velqa::test::Rgba busy_screen(std::uint32_t x, std::uint32_t y)
{
    // Depends on the position alone, so the picture is the same on each run and the known hashes
    // stay comparable.
    const std::uint32_t h = velqa::test::hash32(y * 4099u + x);
    // Dark dots on about a quarter of the pixels in rows 12 to 23 of each 36. Tested first, so the
    // dots also show inside the noise blocks.
    if ((y / 12) % 3 == 1 && (h & 3) == 0)
        return {30, 30, 40, 255};
    // Blocks of 40 x 40 pixels whose column and row numbers add up to a multiple of 5, which
    // places them along diagonals.
    if ((x / 40 + y / 40) % 5 == 0)
        return {static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h >> 16),
                255};
    // Slow steps that stay within a byte for the sizes used here: at x = 639 and y = 359 this
    // gives 199, 199, 137.
    return {static_cast<std::uint8_t>(120 + x / 8), static_cast<std::uint8_t>(140 + y / 6),
            static_cast<std::uint8_t>(200 - x / 10), 255};
}

// The fills of these fixed cases as the engine has always made them: faster internals must not
// change one byte, whatever the thread count.
TEST(SmartEraseThreads, FixedCasesKeepTheirKnownOutput)
{
    struct Known {
        std::uint32_t width, height;
        velqa::test::Rgba (*paint)(std::uint32_t, std::uint32_t);
        std::uint32_t x, y, w, h;
        // fnv1a of the whole output rectangle, transparent or not. Changing the paint function,
        // the sizes or the hole of a case changes it too.
        std::uint64_t hash;
    };
    const Known cases[] = {
        {360, 300, velqa::test::noise, 100, 90, 150, 110, 0x9952d4992b7c88b6ull},
        {480, 360, busy_screen, 140, 100, 200, 120, 0xb807111a252389b0ull},
        // Wide and low like the benchmark's large hole, so that most matches agree with their
        // neighbours' and the search meets the same candidate several times over.
        {640, 360, busy_screen, 160, 115, 320, 130, 0x98d07346ad6b7ac1ull},
    };
    for (const Known& known : cases) {
        // One case serves all three thread counts, since run() resets the output buffer each time
        // and the engine reads the pixels without changing them.
        EraseCase c(known.width, known.height, known.paint);
        c.hole(known.x, known.y, known.w, known.h);
        for (const char* threads : {"1", "2", "8"}) {
            SCOPED_TRACE(testing::Message() << known.width << "x" << known.height << " on " << threads << " threads");
            setenv("VELQA_SMART_ERASE_THREADS", threads, 1);
            ASSERT_EQ(c.run(), SMART_ERASE_PATCH);
            EXPECT_EQ(fnv1a(c.out), known.hash);
        }
    }
    unsetenv("VELQA_SMART_ERASE_THREADS");
}

// Columns of two kinds, so that a hole spanning the picture's full height still finds patches
// left and right of it.
velqa::test::Rgba columns(std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t h = velqa::test::hash32(y * 4099u + x);
    // Bands 9 columns wide. Even ones keep red between 40 and 71 and let blue fall slowly with y;
    // odd ones have random red and green.
    if ((x / 9) % 2 == 0)
        return {static_cast<std::uint8_t>(40 + (h & 31)), 60, static_cast<std::uint8_t>(200 - y / 4), 255};
    return {static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8), 90, 255};
}

// Holes against the picture's sides, where the work region, the pyramid levels and the boxes the
// matching works in are all cut off by the edge: known output, whatever the thread count.
TEST(SmartEraseThreads, HolesAgainstThePicturesEdgesKeepTheirKnownOutput)
{
    struct Edge {
        const char* name;
        std::uint32_t width, height;
        velqa::test::Rgba (*paint)(std::uint32_t, std::uint32_t);
        std::uint32_t x, y, w, h;
        std::uint64_t hash;
    };
    // Each hole ends exactly on the sides it is named after: 230 + 70 = 300 and 170 + 70 = 240 for
    // the bottom-right corner. The last two span the full height or width, leaving source pixels
    // on two opposite sides.
    const Edge cases[] = {
        {"top-left corner", 300, 240, velqa::test::noise, 0, 0, 90, 70, 0xfbf39c3a8d3c76f7ull},
        {"bottom-right corner", 300, 240, velqa::test::noise, 230, 170, 70, 70, 0x3ea8bad198cf787dull},
        {"top to bottom", 360, 200, columns, 150, 0, 60, 200, 0x6edac4f2d160796aull},
        {"side to side", 64, 400, velqa::test::noise, 0, 150, 64, 40, 0xd1c9fe829c88fcd4ull},
    };
    for (const char* threads : {"1", "2", "8"}) {
        setenv("VELQA_SMART_ERASE_THREADS", threads, 1);
        for (const Edge& edge : cases) {
            SCOPED_TRACE(testing::Message() << edge.name << " on " << threads << " threads");
            EraseCase c(edge.width, edge.height, edge.paint);
            c.hole(edge.x, edge.y, edge.w, edge.h);
            // EXPECT rather than ASSERT, so one failing edge still lets the other edges and thread
            // counts report.
            EXPECT_EQ(c.run(), SMART_ERASE_PATCH);
            EXPECT_EQ(fnv1a(c.out), edge.hash);
        }
    }
    unsetenv("VELQA_SMART_ERASE_THREADS");
}

// The panic callback receives just the report and no context pointer, so the text reaches the test
// through this global.
std::string g_panic_report;
void remember_panic(const char* report)
{
    // Assigning to a std::string copies the text, so the test does not depend on how long the
    // engine keeps its buffer.
    g_panic_report = report;
}

// The fault is raised by the cancel callback, which the engine calls from within the fill. The
// exception must not leave the call: it becomes a return code, and its message goes to the
// callback.
TEST(SmartEraseFaults, AFaultInsideTheCallReachesThePanicCallbackAndReturnsFailure)
{
    engine_set_panic_callback(remember_panic);
    g_panic_report.clear();
    EraseCase c(64, 64, kUniform);
    c.hole(20, 20, 10, 10);
    const auto throwing = [](void*) -> std::uint8_t { throw std::runtime_error("cancel poll broke"); };
    EXPECT_EQ(c.run(throwing), SMART_ERASE_INVALID);
    // Bad arguments return the same code, so the message is what shows that this particular fault
    // was caught.
    EXPECT_NE(g_panic_report.find("cancel poll broke"), std::string::npos);
    engine_set_panic_callback(nullptr);
}

} // namespace
