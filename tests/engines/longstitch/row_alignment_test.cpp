/*
 * Checks the search for a frame's rows in the stitched image on small hash sequences chosen by
 * hand. Search builds a query whose results are read either as a placement or through the debug
 * line, which also shows the searched range and the ranking of candidates. The collection of
 * common runs below that search is compared with a brute-force definition on random, striped and
 * degenerate input. Plain integers serve as row hashes, so equal numbers mean equal rows.
 */
#include "row_alignment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace velqa::longstitch {
namespace {

// A search of `frame` (the frame window, starting at frame row `first`) in `image`.
struct Search {
    // Members are initialised in declaration order, so frame already holds its rows when counts is
    // built from it. Keep counts declared after frame.
    Search(std::vector<std::uint64_t> image_hashes, std::vector<std::uint64_t> frame_hashes, std::size_t first = 0)
        : image(std::move(image_hashes)), frame(std::move(frame_hashes)), counts(count_row_hashes(frame))
    {
        q.image = image;
        q.window_first = first;
        q.window_end = first + frame.size();
        q.frame_window = frame;
        // Points into this object, so a copy of a Search would still refer to the counts of the
        // one it was copied from.
        q.frame_counts = &counts;
        q.min_anchor_rows = 8;
        q.frame_height = static_cast<std::uint32_t>(first + frame.size());
        q.min_run_fraction = 0.01f;
    }

    // The default upper bound lies far beyond any image; the debug lines show it cut to the
    // image's length, as in [0:20) for 20 rows.
    std::optional<Placement> run(std::size_t lo = 0, std::size_t hi = SIZE_MAX) { return find_placement(q, lo, hi); }

    std::string debug_line(std::size_t lo = 0, std::size_t hi = SIZE_MAX)
    {
        // Debug output is on for this one call only, and the placement is dropped because the
        // printed line already contains it.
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
    // The window starts at frame row 5, and start_j counts from the top of the frame, not of the
    // window, so it is 5 while start_i is 0.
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
    // Both fractions are taken of the frame height, not of the 1000 image rows: 600 * 0.25 skips
    // 150 rows at the top and 600 * 0.1 skips 60 at the bottom, leaving [150:940).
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
    // A run's frame position is its image row minus its frame row: 99 - 0 = 99 and 300 - 10 = 290.
    // Against the current top of 100, only 290 lies downwards, so the four-row run beats the
    // ten-row one there. With no direction, length decides.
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
    // Both runs are ten rows long, so length cannot explain the different answers. What differs is
    // the number of rows whose hash occurs once in the frame: eight in the first, seven in the
    // second.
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
    // The blank band matches itself at many offsets, so the test fixes no position, only that the
    // run covers at least a quarter of the frame, here 10 of 40 rows.
    const std::optional<Placement> found = exact.run();
    ASSERT_TRUE(found.has_value());
    EXPECT_GE(found->len * 4, blank.size());
}

// The definition the collection must keep: every pair of equal rows whose rows before differ (or
// that starts either sequence), with its run of equal rows when that is long enough.
std::vector<CommonRun> every_common_run(const std::vector<std::uint64_t>& w, const std::vector<std::uint64_t>& b,
                                        std::uint64_t min_run)
{
    std::vector<CommonRun> runs;
    for (std::size_t i = 0; i < w.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j) {
            // Equal rows just before mean this pair lies inside a run already counted from its
            // start; without the skip, a run of five would also be reported as runs of four, three
            // and so on.
            if (i > 0 && j > 0 && w[i - 1] == b[j - 1])
                continue;
            std::uint64_t l = 0;
            while (i + l < w.size() && j + l < b.size() && w[i + l] == b[j + l])
                ++l;
            // The second condition matters for a least length of 0, where every unequal pair would
            // otherwise count as an empty run.
            if (l >= min_run && l > 0)
                runs.push_back({static_cast<std::int64_t>(i), static_cast<std::int64_t>(j), l});
        }
    return runs;
}

std::vector<CommonRun> sorted_runs(std::vector<CommonRun> runs)
{
    // No two runs share both i and j, so this order is complete and the collection may return its
    // runs in any order.
    std::sort(runs.begin(), runs.end(),
              [](const CommonRun& a, const CommonRun& b) { return a.i != b.i ? a.i < b.i : a.j < b.j; });
    return runs;
}

std::vector<std::uint64_t> drawn(std::size_t count, std::uint64_t symbols, unsigned seed)
{
    // The standard fixes the output of mt19937 for a given seed, and a plain remainder avoids the
    // library's distributions, whose results may differ between implementations. The cases are
    // therefore the same everywhere.
    std::mt19937 random(seed);
    std::vector<std::uint64_t> out(count);
    for (std::uint64_t& v : out)
        v = random() % symbols;
    return out;
}

std::vector<std::uint64_t> stripes(std::size_t count, std::uint64_t period, std::uint64_t phase)
{
    std::vector<std::uint64_t> out(count);
    for (std::size_t k = 0; k < count; ++k)
        out[k] = 1000 + (k + phase) % period;
    return out;
}

TEST(RowAlignment, CommonRunsAreEveryMaximalRunOfTheLeastLength)
{
    struct Case {
        const char* name;
        std::vector<std::uint64_t> w;
        std::vector<std::uint64_t> b;
        std::uint64_t min_run;
    };
    // One row (a plain colour's coarse hash) recurring all along the image and in the frame,
    // beginning no run long enough, and the frame's true place far down the image.
    const std::vector<std::uint64_t> frame = joined({{7, 7}, sequence(500, 12), {7}, sequence(600, 5)});
    // In the case of one row all along the image, the 900 leading rows match the frame for three
    // rows at most, so with a least length of 4 the only run is image row 900, frame row 0, length
    // 20. The last three cases expect no run at all; in the longer frame, the eight shared rows
    // fall short of 9.
    const Case cases[] = {
        {"two symbols", drawn(300, 2, 1), drawn(60, 2, 2), 3},
        {"three symbols, runs of one", drawn(200, 3, 3), drawn(50, 3, 4), 1},
        {"stripes against stripes of the same period", stripes(400, 7, 0), stripes(90, 7, 3), 10},
        {"stripes against stripes of another period", stripes(400, 7, 0), stripes(90, 5, 0), 2},
        {"one row all along the image", joined({std::vector<std::uint64_t>(900, 7), frame, {7, 7, 7}}), frame, 4},
        {"runs shorter than the least", joined({sequence(500, 5), {1}, sequence(600, 5)}), frame, 6},
        {"a frame longer than the image", sequence(500, 8), sequence(498, 20), 9},
        {"an empty image", {}, sequence(1, 4), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sorted_runs(common_runs(c.w, c.b, c.min_run)), sorted_runs(every_common_run(c.w, c.b, c.min_run)));
    }
}

TEST(RowAlignment, RunsThatShareOnlyTheirRunHashAreNoCommonRun)
{
    // a' * base + b' = a * base + b when a' = a + 1 and b' = b - base (modulo 2^64).
    const std::vector<std::uint64_t> frame = {5, 9};
    const std::vector<std::uint64_t> image = {4, 6, 9 - kRunHashBase, 5, 9};
    // Image rows 1 and 2 hash to 6 * base + 9 - base, which is 5 * base + 9, the hash of the
    // frame's two rows.
    EXPECT_EQ(run_hashes(image, 2)[1], run_hashes(frame, 2)[0]);
    // An equal run hash only makes a candidate; the rows themselves must be compared, or image row
    // 1 would be reported next to the true run at row 3.
    EXPECT_EQ(sorted_runs(common_runs(image, frame, 2)), (std::vector<CommonRun>{{3, 0, 2}}));
}

TEST(RowAlignment, FractionsBecomeCountsByTruncation)
{
    EXPECT_EQ(truncated_product(0.15f, 480), 72u);
    // Converting a negative, NaN or too large float to an unsigned integer is undefined in C++, so
    // these results need explicit handling: 0 for the first two, the largest value for the last.
    EXPECT_EQ(truncated_product(-1.0f, 480), 0u);
    EXPECT_EQ(truncated_product(std::numeric_limits<float>::quiet_NaN(), 480), 0u);
    EXPECT_EQ(truncated_product(1e30f, 1ULL << 60), std::numeric_limits<std::uint64_t>::max());
}

} // namespace
} // namespace velqa::longstitch
