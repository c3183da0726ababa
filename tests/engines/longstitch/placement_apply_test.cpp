/*
 * Feeds apply_placement hand-written placements, so no search takes part. A frame row stands for
 * one integer, which lets a test give the expected image as a list of numbers and compare it
 * through exact row hashes. The fixture's state carries the image, frame position and direction
 * from one apply to the next. The three placement numbers are image row, frame row and run length.
 */
#include "placement_apply.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace velqa::longstitch {
namespace {

constexpr std::uint32_t kWidth = 8;

// A frame whose row k is filled with a colour made from values[k].
FrameRows frame_of(const std::vector<int>& values)
{
    // Red and green hold the low 16 bits of a value, so two different values from 0 to 65535 never
    // give the same row: 500 becomes red 244, green 1, blue 172.
    FrameRows frame;
    for (const int v : values)
        for (std::uint32_t x = 0; x < kWidth; ++x)
            frame.pixels.insert(frame.pixels.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                                     static_cast<std::uint8_t>(v * 7), 255});
    frame.exact = exact_row_hashes(frame.pixels, kWidth, kWidth, values.size());
    frame.coarse = coarse_row_hashes(frame.pixels, kWidth, kWidth, values.size());
    return frame;
}

std::vector<int> rows(int first, int count)
{
    std::vector<int> out(static_cast<std::size_t>(count));
    std::iota(out.begin(), out.end(), first);
    return out;
}

struct Fixture {
    explicit Fixture(const std::vector<int>& first) : state(SessionConfig{kWidth, 40, 0, 0, 0.01f})
    {
        state.image.assign(frame_of(first));
    }

    PlacementStep apply(const std::vector<int>& values, Placement p)
    {
        return apply_placement(state, {p, HashMethod::Exact, {}}, frame_of(values));
    }

    bool image_is(const std::vector<int>& values) const { return state.image.exact_hashes() == frame_of(values).exact; }

    SessionState state;
};

TEST(PlacementApply, ScrollingDownAppendsExactlyTheNewRows)
{
    Fixture f(rows(0, 40));
    // Frame rows 0 to 32 cover image rows 7 to 39, so frame rows 33 to 39 go in at row 40 and the
    // height becomes 47.
    const PlacementStep step = f.apply(rows(7, 40), {7, 0, 33});
    EXPECT_EQ(step.append_at, 40u);
    EXPECT_EQ(step.append_from, 33u);
    EXPECT_EQ(step.frame_top, 7u);
    EXPECT_TRUE(f.image_is(rows(0, 47)));
    EXPECT_EQ(f.state.direction, kDirectionDown);
}

TEST(PlacementApply, OneRowAboveTheImageInsertsOneRow)
{
    Fixture f(rows(10, 40));
    // Frame row 1 lies on image row 0, which leaves frame row 0 above the image. The append
    // position counts that inserted row, hence 41, and the image's last row (value 49), which the
    // frame does not reach, must survive.
    const PlacementStep step = f.apply(rows(9, 40), {0, 1, 39});
    EXPECT_EQ(step.removed_top, 0u);
    EXPECT_EQ(step.inserted_top, 1u);
    EXPECT_EQ(step.append_at, 41u);
    EXPECT_EQ(step.frame_top, 0u);
    EXPECT_TRUE(f.image_is(rows(9, 41)));
    EXPECT_EQ(f.state.direction, kDirectionUp);
}

TEST(PlacementApply, ABlankOverlapNeverConfirmsACut)
{
    // Both frames share only a blank band: the cut falls at the end of the matched run.
    std::vector<int> first = rows(0, 20);
    first.insert(first.end(), 20, 500);
    std::vector<int> second(20, 500);
    const std::vector<int> fresh = rows(1000, 20);
    second.insert(second.end(), fresh.begin(), fresh.end());
    Fixture f(first);
    const PlacementStep step = f.apply(second, {20, 0, 20});
    EXPECT_EQ(step.append_at, 40u);
    EXPECT_EQ(step.append_from, 20u);
    EXPECT_EQ(f.state.image.height(), 60u);
}

TEST(PlacementApply, AChangedHeaderIsRefreshedOnlyAboveTheFirstVerifiedWindow)
{
    struct Case {
        std::uint8_t direction;
        bool refreshed;
    };
    for (const Case c : {Case{kDirectionUp, true}, Case{kDirectionUndecided, false}, Case{kDirectionDown, false}}) {
        Fixture f(rows(0, 40));
        // Set by hand because the same frame and placement must give different results by
        // direction. Going up, five rows are swapped for five, so the height stays 40.
        f.state.direction = c.direction;
        std::vector<int> changed = rows(0, 40);
        for (int k = 0; k < 5; ++k)
            changed[static_cast<std::size_t>(k)] = 900 + k;
        const PlacementStep step = f.apply(changed, {5, 5, 35});
        EXPECT_EQ(f.image_is(changed), c.refreshed) << int(c.direction);
        EXPECT_EQ(step.inserted_top, c.refreshed ? 5u : 0u);
        EXPECT_EQ(step.removed_top, step.inserted_top);
    }
}

TEST(PlacementApply, AFrameInsideTheImageOnlyMovesTheFramePosition)
{
    Fixture f(rows(0, 40));
    f.apply(rows(30, 40), {30, 0, 10});
    ASSERT_EQ(f.state.image.height(), 70u);
    // The frame's 40 rows all lie inside the 70-row image. The append position equals the height,
    // so nothing is added, and the move from row 30 to row 15 counts as upwards.
    const PlacementStep step = f.apply(rows(15, 40), {15, 0, 40});
    EXPECT_EQ(step.append_at, 70u);
    EXPECT_EQ(step.frame_top, 15u);
    EXPECT_TRUE(f.image_is(rows(0, 70)));
    EXPECT_EQ(f.state.direction, kDirectionUp);
}

} // namespace
} // namespace velqa::longstitch
