// Overlay blending and where the cursor, click and wheel marks land in a prepared frame.
#include "frame_preparation.hpp"

#include <gtest/gtest.h>

namespace velqa::gif_engine {
namespace {

OverlayImage solid(std::int32_t w, std::int32_t h, std::uint8_t r, std::uint8_t a = 255)
{
    OverlayImage image{std::vector<std::uint8_t>(std::size_t(w) * h * 4), w, h};
    for (std::size_t i = 0; i < image.data.size(); i += 4)
        image.data[i] = r, image.data[i + 3] = a;
    return image;
}

// The first and last column and row of the frame where red is r.
struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;
};
Box box_of(const std::vector<std::uint8_t>& frame, int width, std::uint8_t r)
{
    Box box;
    for (std::size_t p = 0; p < frame.size() / 4; ++p) {
        if (frame[p * 4] != r)
            continue;
        const int x = int(p) % width, y = int(p) / width;
        if (box.left < 0 || x < box.left)
            box.left = x;
        if (box.top < 0)
            box.top = y;
        box.right = std::max(box.right, x);
        box.bottom = y;
    }
    return box;
}

TEST(BlendOverlay, MixesPremultipliedPixelsAndClipsAtTheEdges)
{
    std::vector<std::uint8_t> frame(4 * 4 * 4, 200);
    blend_overlay(frame.data(), 4, 4, solid(2, 2, 128, 128), 1, 1);
    EXPECT_EQ(frame[(1 * 4 + 1) * 4], 228); // 128 + (200 * 127 + 127) / 255
    EXPECT_EQ(frame[(1 * 4 + 1) * 4 + 3], 255);
    EXPECT_EQ(frame[0], 200);

    std::vector<std::uint8_t> edge(10 * 4 * 4, 0);
    blend_overlay(edge.data(), 10, 4, solid(8, 2, 90), -5, 0);
    const Box box = box_of(edge, 10, 90);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 2);                                    // the first five of eight columns are cut off
    blend_overlay(edge.data(), 10, 4, solid(8, 2, 91), 20, 20); // wholly outside: nothing
    EXPECT_EQ(box_of(edge, 10, 91).left, -1);
}

class Marks : public testing::Test {
  protected:
    void SetUp() override
    {
        std::vector<std::uint8_t> bgra(200 * 120 * 4, 0);
        store_.push_frame(bgra.data(), bgra.size(), 0);
        images_[kCursorImage] = solid(32, 32, 250);
        images_[2] = solid(41, 41, 60); // left click, phase 2
        images_[4] = solid(41, 41, 70); // right click, phase 1
        images_[kWheelUpImage] = solid(20, 30, 80);
    }
    Box draw(const CursorTrackPoint& point, std::uint8_t r)
    {
        track_ = {point};
        const auto frame = load_frame_rgba(store_, 0, 200, 120, false, {&images_, &track_});
        return box_of(std::get<std::vector<std::uint8_t>>(frame), 200, r);
    }
    FrameStore store_{{200, 120, 10, 90, 0, 0}};
    OverlaySet images_;
    std::vector<CursorTrackPoint> track_;
};

TEST_F(Marks, SitWhereTheTrackPointPutsThem)
{
    EXPECT_EQ(draw({true, 100, 50, 0, 3, 0, 0}, 80).left, 142); // wheel: 10 px right of the cursor
    EXPECT_EQ(draw({true, 100, 50, 0, 3, 0, 0}, 80).top, 51);   // centred on it
    const Box click = draw({true, 100, 50, 0, 0, 2, 1}, 60);
    EXPECT_EQ(click.left, 86);
    EXPECT_EQ(click.top, 36);
    EXPECT_EQ(draw({true, 100, 50, 0, 0, 1, 2}, 70).left, 86); // other buttons: right-click images
    EXPECT_EQ(draw({true, 100, 50, 0, 0, 1, 0}, 70).left, 86);
    EXPECT_EQ(draw({true, 100, 50, 0, 0, 0, 0}, 250).left, 100); // the cursor on top at (x, y)
}

TEST_F(Marks, AFrameWithoutAPresentPointGetsNone)
{
    EXPECT_EQ(draw({false, 100, 50, 0, 3, 2, 1}, 250).left, -1);
    track_.clear();
    const auto frame = load_frame_rgba(store_, 0, 200, 120, false, {&images_, &track_});
    EXPECT_EQ(box_of(std::get<std::vector<std::uint8_t>>(frame), 200, 250).left, -1);
}

TEST_F(Marks, ACancelledExportOrAMissingFrameIsAFailure)
{
    EXPECT_EQ(std::get<Failure>(load_frame_rgba(store_, 3, 200, 120, false, {})).text, "frame 3 missing");
    store_.export_cancelled = true;
    EXPECT_EQ(std::get<Failure>(load_frame_rgba(store_, 0, 200, 120, false, {})).text, "cancelled");
}

} // namespace
} // namespace velqa::gif_engine
