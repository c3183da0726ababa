#include "row_alignment.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace velqa::longstitch {
namespace {

// A search of `frame` (the frame window, starting at frame row `first`) in `image`.
struct Search {
    Search(std::vector<std::uint64_t> image_hashes, std::vector<std::uint64_t> frame_hashes, std::size_t first = 0)
        : image(std::move(image_hashes)), frame(std::move(frame_hashes)), counts(count_row_hashes(frame))
    {
        q.image = image;
        q.window_first = first;
        q.window_end = first + frame.size();
        q.frame_window = frame;
        q.frame_counts = &counts;
        q.min_anchor_rows = 8;
        q.frame_height = static_cast<std::uint32_t>(first + frame.size());
        q.min_run_fraction = 0.01f;
    }

    std::optional<Placement> run(std::size_t lo = 0, std::size_t hi = SIZE_MAX) { return find_placement(q, lo, hi); }

    std::string debug_line(std::size_t lo = 0, std::size_t hi = SIZE_MAX)
    {
        q.debug = true;
        testing::internal::CaptureStdout();
        run(lo, hi);
        q.debug = false;
        return testing::internal::GetCapturedStdout();
    }

    std::vector<std::uint64_t> image;
    std::vector<std::uint64_t> frame;
    CountMap counts;
    AlignmentQuery q;
};

std::vector<std::uint64_t> sequence(std::uint64_t first, std::size_t count)
{
    std::vector<std::uint64_t> out(count);
    std::iota(out.begin(), out.end(), first);
    return out;
}

std::vector<std::uint64_t> joined(std::initializer_list<std::vector<std::uint64_t>> parts)
{
    std::vector<std::uint64_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(RowAlignment, IdenticalSequencesGiveOneRunOverEverything)
{
    Search search(sequence(100, 20), sequence(100, 20), 5);
    EXPECT_EQ(search.run(), (Placement{0, 5, 20}));
    EXPECT_EQ(search.debug_line(), "  🔍 Exact: 在结果 [0:20) 里找，候选 [Placement { start_i: 0, start_j: 5, len: 20 "
                                   "}]，接受 Some(Placement { start_i: 0, start_j: 5, len: 20 })\n");
}

TEST(RowAlignment, NothingInCommonOrAnEmptyWindowAnswersNothing)
{
    Search disjoint(sequence(100, 20), sequence(500, 10));
    EXPECT_EQ(disjoint.run(), std::nullopt);
    EXPECT_EQ(disjoint.debug_line(), "  🔍 Exact: 在结果 [0:20) 里找，候选 []，接受 None\n");
    Search empty({}, sequence(500, 10));
    EXPECT_EQ(empty.debug_line(), "  🔍 Exact: 在结果 [0:0) 里找，候选 []，接受 None\n");
}

TEST(RowAlignment, EqualRunsRankTheLowerImageRunFirst)
{
    // The frame's three rows occur twice in the image; the later copy comes first in the list.
    Search search(joined({sequence(1, 3), {50}, sequence(1, 3)}), sequence(1, 3));
    EXPECT_NE(search.debug_line().find("候选 [Placement { start_i: 4, start_j: 0, len: 3 }, Placement { start_i: 0, "
                                       "start_j: 0, len: 3 }]"),
              std::string::npos);
}

TEST(RowAlignment, TheSkipFractionsNarrowTheSearchedRows)
{
    Search search(sequence(1, 1000), sequence(5000, 600));
    search.q.frame_height = 600;
    search.q.top_skip_fraction = 0.25f;
    search.q.bottom_skip_fraction = 0.1f;
    EXPECT_NE(search.debug_line().find("[150:940)"), std::string::npos);
}

TEST(RowAlignment, TheScrollDirectionDemotesRunsOnTheWrongSide)
{
    // A long run puts the frame at image row 99, a short one at row 290.
    const std::vector<std::uint64_t> image =
        joined({sequence(1000, 99), sequence(1, 10), sequence(2000, 191), sequence(50, 4), sequence(3000, 20)});
    Search search(image, joined({sequence(1, 10), sequence(50, 4)}));
    search.q.frame_top = 100;
    search.q.direction = kDirectionUndecided;
    EXPECT_EQ(search.run(), (Placement{99, 0, 10}));
    search.q.direction = kDirectionDown;
    EXPECT_EQ(search.run(), (Placement{300, 10, 4}));
    search.q.direction = kDirectionUp;
    EXPECT_EQ(search.run(), (Placement{99, 0, 10}));
}

TEST(RowAlignment, CoarseRunsNeedEightAnchorRows)
{
    struct Case {
        std::vector<std::uint64_t> run;
        bool accepted;
    };
    const Case cases[] = {
        {joined({sequence(10, 8), {99, 99}}), true},
        {joined({sequence(10, 7), {99, 99, 99}}), false},
    };
    for (const Case& c : cases) {
        Search search(c.run, c.run);
        search.q.method = HashMethod::Coarse;
        EXPECT_EQ(search.run().has_value(), c.accepted);
    }
}

TEST(RowAlignment, ABlankFrameIsAcceptedByExactHashesOnlyThroughItsOverlap)
{
    const std::vector<std::uint64_t> blank(40, 7);
    Search coarse(joined({sequence(100, 30), blank}), blank);
    coarse.q.method = HashMethod::Coarse;
    EXPECT_EQ(coarse.run(), std::nullopt);
    Search exact(joined({sequence(100, 30), blank}), blank);
    const std::optional<Placement> found = exact.run();
    ASSERT_TRUE(found.has_value());
    EXPECT_GE(found->len * 4, blank.size());
}

TEST(RowAlignment, FractionsBecomeCountsByTruncation)
{
    EXPECT_EQ(truncated_product(0.15f, 480), 72u);
    EXPECT_EQ(truncated_product(-1.0f, 480), 0u);
    EXPECT_EQ(truncated_product(std::numeric_limits<float>::quiet_NaN(), 480), 0u);
    EXPECT_EQ(truncated_product(1e30f, 1ULL << 60), std::numeric_limits<std::uint64_t>::max());
}

} // namespace
} // namespace velqa::longstitch
