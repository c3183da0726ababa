// The shared analyses of the cell grid and the parallel passes.
#include "grid_fixture.h"
#include "grid_level.hpp"
#include "parallel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using namespace velqa::smart_erase;
using velqa::test::painted_grid;

TEST(CellGrid, RingOfAHoleOnTheBorderSkipsOffsetsOutsideTheGrid)
{
    const GridLevel grid = painted_grid(6, 6, 0, 0, 1, 1);
    // Offsets with dx^2 + dy^2 <= 6 that land inside the grid: (1,0) (2,0) (0,1) (1,1) (2,1) (0,2) (1,2).
    EXPECT_EQ(ring_cells(grid, 2, {}), (CellList{1, 2, 6, 7, 8, 12, 13}));
}

TEST(CellGrid, CompleteWindows)
{
    struct Case {
        const char* name;
        std::size_t w, h, radius;
        std::size_t expected;
    };
    const Case cases[] = {
        {"radius 0: every set flag", 5, 4, 0, 20},
        {"7 x 7 grid, radius 3: one centre", 7, 7, 3, 1},
        {"grid narrower than the window", 6, 20, 3, 0},
        {"10 x 9 grid, radius 2", 10, 9, 2, 6 * 5},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const Flags all(tc.w * tc.h, 1);
        EXPECT_EQ(count_set(complete_window_map(all, tc.w, tc.h, tc.radius)), tc.expected);
    }
    // One gap removes every window that covers it.
    Flags gap(9 * 9, 1);
    gap[4 * 9 + 4] = 0;
    EXPECT_EQ(count_set(complete_window_map(gap, 9, 9, 1)), 7 * 7 - 9);
}

TEST(CellGrid, NearestFlaggedCellSpreadsBreadthFirst)
{
    Flags flags(5 * 1, 0);
    flags[0] = 1;
    flags[4] = 1;
    // Cell 2 is as near to both; the seed taken first (cell 0) reaches it first.
    const auto nearest = [](std::size_t w, const Flags& f) {
        const auto cells = nearest_flagged(w, 1, f, {});
        return std::vector<std::size_t>(cells.begin(), cells.end());
    };
    EXPECT_EQ(nearest(5, flags), (std::vector<std::size_t>{0, 0, 0, 4, 4}));
    EXPECT_EQ(nearest(3, Flags(3, 0)), std::vector<std::size_t>(3, kNoCell));
}

TEST(CellGrid, SourceBandStartsFromTheHolesSmallerSide)
{
    struct Case {
        std::size_t side;
        std::size_t band;
    };
    for (const Case tc : {Case{34, 17}, Case{33, 16}}) {
        SCOPED_TRACE(tc.side);
        GridLevel grid = painted_grid(120, 120, 40, 40, tc.side, tc.side);
        EXPECT_EQ(choose_source_band(grid, {}), tc.band);
        EXPECT_EQ(grid.source[40 * 120 + 40 - tc.band], 1);
        EXPECT_EQ(grid.source[40 * 120 + 40 - tc.band - 1], 0);
        EXPECT_EQ(grid.source[40 * 120 + 40], 0); // hole cells never lend texture
    }
}

TEST(CellGrid, SourceBandDoublesUntilEnoughCompletePatches)
{
    // Source cells only far from the hole: the band doubles 16 -> 32 -> 64.
    GridLevel grid = painted_grid(200, 20, 0, 0, 1, 20);
    for (std::size_t y = 0; y < 20; ++y)
        for (std::size_t x = 1; x < 40; ++x)
            grid.known[y * 200 + x] = 0;
    EXPECT_EQ(choose_source_band(grid, {}), 64u);
    // No valid cells at all: the band rises to 512 with no source.
    GridLevel empty = painted_grid(10, 10, 0, 0, 10, 10);
    EXPECT_EQ(choose_source_band(empty, {}), 512u);
    EXPECT_EQ(count_set(empty.source), 0u);
}

TEST(CellGrid, RegionGrowsOnlyTowardsSidesWithRoomThatTheHoleComesNear)
{
    const GridLevel grid = painted_grid(100, 100, 10, 50, 20, 20); // 10 from the left, 30 from the right... of 100
    struct Case {
        Room room;
        std::size_t distance;
        bool expected;
    };
    const Case cases[] = {
        {{true, false, false, false}, 11, true},     {{true, false, false, false}, 10, false},
        {{false, true, false, false}, 50, false},    {{false, true, false, false}, 51, true},
        {{false, false, true, false}, 70, false},    {{false, false, true, false}, 71, true},
        {{false, false, false, false}, 1000, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.distance);
        EXPECT_EQ(needs_larger_region(grid, tc.distance, tc.room), tc.expected);
    }
    // No hole at all: only the right and bottom sides can ask, and only when the grid is smaller than distance.
    const GridLevel none = painted_grid(30, 40, 0, 0, 0, 0);
    EXPECT_FALSE(needs_larger_region(none, 1000, {true, true, false, false}));
    EXPECT_TRUE(needs_larger_region(none, 31, {false, false, true, false}));
    EXPECT_FALSE(needs_larger_region(none, 40, {false, false, false, true}));
}

class ForcedProcessors {
  public:
    explicit ForcedProcessors(const char* n) { setenv("VELQA_SMART_ERASE_THREADS", n, 1); }
    ~ForcedProcessors() { unsetenv("VELQA_SMART_ERASE_THREADS"); }
};

using Body = std::function<void(std::size_t, std::size_t)>;

// The (first, count) pieces a pass hands its body, in order of first.
template <class Pass> std::vector<std::pair<std::size_t, std::size_t>> pieces_of(const Pass& pass)
{
    std::mutex mutex;
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    pass(Body([&](std::size_t first, std::size_t count) {
        std::lock_guard lock(mutex);
        seen.emplace_back(first, count);
    }));
    std::sort(seen.begin(), seen.end());
    return seen;
}

TEST(ParallelPasses, RangesAreCutIntoEqualChunksByUnitAndProcessors)
{
    struct Case {
        const char* processors;
        std::size_t items, unit;
        std::vector<std::pair<std::size_t, std::size_t>> chunks;
    };
    const Case cases[] = {
        {"16", 5000, 4096, {{0, 2500}, {2500, 2500}}},
        {"1", 100000, 16, {{0, 100000}}},
        {"16", 1024, 1024, {{0, 1024}}},
        {"3", 10, 1, {{0, 4}, {4, 4}, {8, 2}}},
        {"64", 100, 1, {{0, 13}, {13, 13}, {26, 13}, {39, 13}, {52, 13}, {65, 13}, {78, 13}, {91, 9}}},
    };
    for (const bool kept_workers : {false, true}) {
        // Workers kept across passes must see the same chunks as workers started per pass.
        std::optional<WorkerScope> scope;
        if (kept_workers)
            scope.emplace();
        for (const Case& tc : cases) {
            SCOPED_TRACE(std::string(tc.processors) + " " + std::to_string(tc.items) + (kept_workers ? " kept" : ""));
            ForcedProcessors forced(tc.processors);
            EXPECT_EQ(pieces_of([&](const Body& body) { parallel_ranges(tc.items, tc.unit, body); }), tc.chunks);
        }
    }
}

TEST(ParallelPasses, BlocksHaveTheGivenSizeWhateverTheProcessors)
{
    struct Case {
        std::size_t items, block;
        std::vector<std::pair<std::size_t, std::size_t>> blocks;
    };
    const Case cases[] = {
        {10, 4, {{0, 4}, {4, 4}, {8, 2}}},
        {3, 8, {{0, 3}}},
        {0, 8, {}},
        {12, 4, {{0, 4}, {4, 4}, {8, 4}}},
    };
    const WorkerScope scope;
    for (const char* processors : {"1", "3", "16"}) {
        ForcedProcessors forced(processors);
        for (const Case& tc : cases) {
            SCOPED_TRACE(std::string(processors) + " " + std::to_string(tc.items));
            EXPECT_EQ(pieces_of([&](const Body& body) { parallel_blocks(tc.items, tc.block, body); }), tc.blocks);
        }
    }
}

TEST(ParallelPasses, EveryRunIsProcessedOnceAndFaultsReachTheCaller)
{
    for (const char* processors : {"1", "8"}) {
        for (const bool kept_workers : {false, true}) {
            SCOPED_TRACE(std::string(processors) + (kept_workers ? " kept" : ""));
            ForcedProcessors forced(processors);
            std::optional<WorkerScope> scope;
            if (kept_workers)
                scope.emplace();
            std::vector<int> done(37, 0);
            parallel_runs(done.size(), [&](std::size_t run) { ++done[run]; });
            EXPECT_EQ(done, std::vector<int>(37, 1));
            // A pass started from inside a pass's body runs all its items too.
            std::vector<int> nested(8 * 50000, 0);
            parallel_runs(8, [&](std::size_t run) {
                parallel_ranges(50000, 16, [&](std::size_t first, std::size_t count) {
                    for (std::size_t i = first; i < first + count; ++i)
                        ++nested[run * 50000 + i];
                });
            });
            EXPECT_EQ(nested, std::vector<int>(8 * 50000, 1));
            EXPECT_THROW(parallel_runs(5,
                                       [](std::size_t run) {
                                           if (run == 3)
                                               throw std::runtime_error("run failed");
                                       }),
                         std::runtime_error);
            EXPECT_THROW(parallel_ranges(50000, 16,
                                         [](std::size_t first, std::size_t count) {
                                             if (first + count == 50000)
                                                 throw std::runtime_error("range failed");
                                         }),
                         std::runtime_error);
            // A fault leaves the kept workers ready for the next pass.
            std::fill(done.begin(), done.end(), 0);
            parallel_runs(done.size(), [&](std::size_t run) { ++done[run]; });
            EXPECT_EQ(done, std::vector<int>(37, 1));
        }
    }
}

// Passes that follow each other at once: a worker that wakes after its pass has ended must claim
// nothing of it, nor of the next one with the last one's body, and no pass may lose an item.
TEST(ParallelPasses, BackToBackPassesOnKeptWorkersEachRunEveryItemOnce)
{
    ForcedProcessors forced("8");
    const WorkerScope scope;
    for (std::size_t pass = 0; pass < 3000; ++pass) {
        const std::size_t items = 2 + pass % 9;
        std::vector<std::atomic<int>> seen(items);
        parallel_runs(items, [&](std::size_t run) { seen[run].fetch_add(1); });
        for (std::size_t i = 0; i < items; ++i)
            ASSERT_EQ(seen[i].load(), 1) << "pass " << pass << " item " << i;
    }
}

} // namespace
