// Frame differencing against a small quantiser of known colours: which pixels are redrawn,
// the tolerance of flat, textured and fading areas, and the sparse or dense rectangle.
#include "frame_diff.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace velqa::gif_engine {
namespace {

// A grey ramp of every value 0..254 as the network: the index of a grey g is g.
struct Greys {
    Greys()
    {
        std::vector<std::uint8_t> sample;
        for (int round = 0; round < 40; ++round)
            for (int g = 0; g < 255; ++g)
                sample.insert(sample.end(), {std::uint8_t(g), std::uint8_t(g), std::uint8_t(g), 255});
        quantiser = std::make_unique<NeuQuant>(sample.data(), sample.size(), 1, 255);
        for (int i = 0; i < 255; ++i)
            std::memcpy(&palette[(i + 1) * 3], quantiser->colour(i).data(), 3);
    }
    std::unique_ptr<NeuQuant> quantiser;
    std::uint8_t palette[768] = {};
};

struct Frame {
    Frame(std::uint32_t w, std::uint32_t h, std::uint8_t grey) : width(w), pixels(std::size_t(w) * h * 4, grey)
    {
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
    }
    void set(std::uint32_t x, std::uint32_t y, std::uint8_t grey)
    {
        std::memset(&pixels[(std::size_t(y) * width + x) * 4], grey, 3);
    }
    std::uint8_t at(std::uint32_t x, std::uint32_t y) const { return pixels[(std::size_t(y) * width + x) * 4]; }
    std::uint32_t width;
    std::vector<std::uint8_t> pixels;
};

class FrameDiff : public testing::Test {
  protected:
    const NeuQuant& q() const { return *greys_.quantiser; }
    std::optional<DiffRect> diff(FrameDiffState& state, const Frame& previous, const Frame& frame)
    {
        return state.diff_frame(previous.pixels.data(), frame.pixels.data(), greys_.palette, q());
    }
    std::uint8_t index_of(std::uint8_t grey) const
    {
        return std::uint8_t(q().nearest_index(grey, grey, grey, 255) + 1);
    }
    Greys greys_;
};

TEST_F(FrameDiff, AnUnchangedFrameNeedsNothing)
{
    FrameDiffState state(16, 8);
    const Frame frame(16, 8, 100);
    state.index_full_frame(frame.pixels.data(), q());
    EXPECT_FALSE(diff(state, frame, frame).has_value());
}

TEST_F(FrameDiff, DetailForgivesTenLevelsAndFlatAreasTwo)
{
    // Textured: a checkerboard of 60 and 200 where one pixel moves off 60; flat: a plain 60 where
    // a 3 x 3 block moves, so that its centre has similar neighbours in the new frame.
    Frame texture(9, 9, 60);
    for (std::uint32_t y = 0; y < 9; ++y)
        for (std::uint32_t x = 0; x < 9; ++x)
            texture.set(x, y, (x + y) % 2 ? 200 : 60);
    struct Case {
        const char* name;
        Frame base;
        int radius;
        std::uint8_t to;
        bool redrawn;
    };
    const Case cases[] = {
        {"texture within 10", texture, 0, 68, false},
        {"texture beyond 10", texture, 0, 72, true},
        {"flat within 2", Frame(9, 9, 60), 1, 61, false},
        {"flat beyond 2", Frame(9, 9, 60), 1, 64, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameDiffState state(9, 9);
        state.index_full_frame(c.base.pixels.data(), q());
        Frame next = c.base;
        for (int dy = -c.radius; dy <= c.radius; ++dy)
            for (int dx = -c.radius; dx <= c.radius; ++dx)
                next.set(std::uint32_t(4 + dx), std::uint32_t(4 + dy), c.to);
        const auto rect = diff(state, c.base, next);
        ASSERT_EQ(rect.has_value(), c.redrawn);
        if (!c.redrawn)
            continue;
        EXPECT_LE(rect->left, 4u);
        EXPECT_LE(rect->top, 4u);
        EXPECT_EQ(rect->indices[(4 - rect->top) * rect->width + (4 - rect->left)], index_of(c.to));
        if (c.radius == 0) {
            EXPECT_EQ(rect->width * rect->height, 1u);
        }
    }
}

TEST_F(FrameDiff, AFadeSharedWithBothNeighboursUsesTheFlatTolerance)
{
    // A textured row (every pixel differs from its neighbours) that brightens by 4 as a whole: the
    // inner pixels pass the gradient test (tolerance 2) and are redrawn; the edge columns cannot
    // pass it and keep the detail tolerance of 10.
    Frame before(12, 1, 0), after(12, 1, 0);
    for (std::uint32_t x = 0; x < 12; ++x) {
        before.set(x, 0, std::uint8_t(x % 2 ? 150 : 100));
        after.set(x, 0, std::uint8_t((x % 2 ? 150 : 100) + 4));
    }
    FrameDiffState state(12, 1);
    state.index_full_frame(before.pixels.data(), q());
    const auto rect = diff(state, before, after);
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(rect->left, 1u);
    EXPECT_EQ(rect->width, 10u);
}

TEST_F(FrameDiff, ManyColourChangesMakeTheRectangleDense)
{
    // A 40 x 25 square changes everywhere (1000 colour changes in 1000 pixels): dense. With 899
    // of them changed the rectangle stays sparse and its untouched pixels transparent.
    for (const std::uint32_t changed : {1000u, 899u}) {
        SCOPED_TRACE(changed);
        const Frame base(64, 32, 40);
        FrameDiffState state(64, 32);
        state.index_full_frame(base.pixels.data(), q());
        Frame next = base;
        std::uint32_t n = 0;
        for (std::uint32_t y = 0; y < 25; ++y)
            for (std::uint32_t x = 0; x < 40; ++x)
                if (n++ < changed - 1 || (x == 39 && y == 24))
                    next.set(x + 3, y + 2, 200);
        const auto rect = diff(state, base, next);
        ASSERT_TRUE(rect.has_value());
        EXPECT_EQ(rect->width, 40u);
        EXPECT_EQ(rect->height, 25u);
        const bool dense = changed == 1000;
        // Row 24, column 0 of the rectangle is unchanged when only 899 (+1) pixels changed.
        EXPECT_EQ(rect->indices[24 * 40], dense ? index_of(200) : 0);
        EXPECT_EQ(rect->indices[0], index_of(200));
    }
}

TEST_F(FrameDiff, ADenseFrameLeavesWhatIsShownOutsideItsRectangle)
{
    // A slow fade outside the rectangle is noise and must stay as shown; only the rectangle shows
    // the latest colours, or the next frame would skip pixels the viewer never saw change.
    const Frame base(20, 10, 100);
    FrameDiffState state(20, 10);
    state.index_full_frame(base.pixels.data(), q());
    Frame next(20, 10, 101); // whole image 1 level lighter: colour changes but no redraw
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 10; ++x)
            next.set(x, y, 220);
    const auto rect = diff(state, base, next);
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(rect->width, 10u);
    EXPECT_EQ(state.shown()[5 * 20 + 15], index_of(100)) << "outside the rectangle";
    EXPECT_EQ(state.shown()[5 * 20 + 5], index_of(220));
}

TEST_F(FrameDiff, OneRowImagesNeedBothNeighboursForFlatness)
{
    Frame base(3, 1, 80);
    FrameDiffState state(3, 1);
    state.index_full_frame(base.pixels.data(), q());
    Frame next = base;
    next.set(0, 0, 85); // one in-image neighbour only: not flat, edge column: tolerance 10
    EXPECT_FALSE(diff(state, base, next).has_value());
    Frame middle = base;
    middle.set(1, 0, 85); // both neighbours similar to each other but not to it: detail, 10
    EXPECT_FALSE(diff(state, base, middle).has_value());
}

} // namespace
} // namespace velqa::gif_engine
