// The fill methods on hand-made grids: what each accepts, what it declines, and what it produces.
#include "grid_fixture.h"
#include "grid_level.hpp"
#include "patch_synthesis.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace velqa::smart_erase;
using velqa::test::painted_grid;

Colour flat(std::size_t, std::size_t)
{
    return {50.0f, 60.0f, 70.0f};
}

TEST(SurfaceFill, DeclinesSmallRingsSingularSystemsAndOutliers)
{
    const GridLevel grid = painted_grid(20, 20, 8, 8, 4, 4, flat);
    // 11 cells: too few, whatever the colours.
    const CellList eleven{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_FALSE(fit_surface(grid, eleven, {}));
    // Every ring cell on one row: v is constant, the system is singular.
    CellList one_row;
    for (std::size_t x = 0; x < 20; ++x)
        one_row.push_back(2 * 20 + x);
    EXPECT_FALSE(fit_surface(grid, one_row, {}));

    // Text on a flat background: 4 % of the ring far off the plane.
    GridLevel text = grid;
    CellList ring = ring_cells(text, 4, {});
    for (std::size_t n = 0; n < ring.size(); n += 25)
        text.colours[ring[n]] = {250.0f, 250.0f, 250.0f};
    EXPECT_FALSE(fit_surface(text, ring, {}));
    // The same with 2 %: the robust fit ignores them and the hole takes the background.
    GridLevel speck = grid;
    for (std::size_t n = 0; n < ring.size(); n += 50)
        speck.colours[ring[n]] = {250.0f, 250.0f, 250.0f};
    const auto filled = fit_surface(speck, ring, {});
    ASSERT_TRUE(filled);
    EXPECT_NEAR((*filled)[9 * 20 + 9][0], 50.0f, 0.5f);
}

TEST(SurfaceFill, ResidualsOfAFewLevelsAreInliers)
{
    // A plane with +-2 levels of alternating dither: inside the 4-level bound, so it is accepted.
    const GridLevel grid = painted_grid(30, 30, 10, 10, 10, 10, [](std::size_t x, std::size_t y) {
        const float d = (x + y) % 2 == 0 ? 2.0f : -2.0f;
        return Colour{100.0f + 3.0f * x + d, 80.0f, 90.0f};
    });
    const auto filled = fit_surface(grid, ring_cells(grid, 2, {}), {});
    ASSERT_TRUE(filled);
    EXPECT_NEAR((*filled)[15 * 30 + 15][0], 145.0f, 1.0f);
}

TEST(PeriodicFill, TakesTheSmallestPassingPeriodAndCopiesFromTheOpenSide)
{
    // Period 4 horizontally (so 8 repeats too); the hole touches the left border.
    GridLevel grid = painted_grid(40, 30, 0, 10, 10, 10, [](std::size_t x, std::size_t) {
        return Colour{static_cast<float>((x % 4) * 60), 10.0f, 20.0f};
    });
    grid.source = Flags(grid.size(), 0);
    for (std::size_t i = 0; i < grid.size(); ++i)
        grid.source[i] = grid.valid(i) ? 1 : 0;
    const auto filled = fill_periodic(grid, {});
    ASSERT_TRUE(filled);
    for (std::size_t y = 10; y < 20; ++y)
        for (std::size_t x = 0; x < 10; ++x)
            EXPECT_EQ((*filled)[y * 40 + x][0], static_cast<float>((x % 4) * 60)) << x << "," << y;
}

TEST(PeriodicFill, DeclinesWithoutEnoughSourcePairsOrWithoutARepeat)
{
    GridLevel few = painted_grid(12, 12, 4, 4, 4, 4, flat);
    few.source = Flags(few.size(), 0);
    few.source[0] = few.source[2] = 1;
    EXPECT_FALSE(fill_periodic(few, {}));

    // Noise repeats at no shift.
    GridLevel noisy = painted_grid(80, 80, 30, 30, 20, 20, [](std::size_t x, std::size_t y) {
        const auto h = static_cast<float>((x * 7919u + y * 104729u) % 251u);
        return Colour{h, 255.0f - h, h / 2.0f};
    });
    for (std::size_t i = 0; i < noisy.size(); ++i)
        noisy.source[i] = noisy.valid(i) ? 1 : 0;
    EXPECT_FALSE(fill_periodic(noisy, {}));
}

TEST(MembraneFill, TestCountsStrongEdgesAlongTheRing)
{
    for (const int edges : {2, 3}) {
        SCOPED_TRACE(edges);
        GridLevel grid = painted_grid(20, 20, 8, 8, 4, 4, flat);
        // Each listed cell's right neighbour is bright: one strong pair per listed cell.
        CellList ring;
        for (int e = 0; e < edges; ++e) {
            ring.push_back(2 * 20 + 4 * static_cast<std::size_t>(e));
            grid.colours[ring.back() + 1] = {200.0f, 60.0f, 70.0f};
        }
        EXPECT_EQ(membrane_suits(grid, ring), edges <= 2);
    }
    EXPECT_TRUE(membrane_suits(painted_grid(5, 5, 1, 1, 1, 1, flat), {}));
}

TEST(MembraneFill, FlatSurroundingsGiveTheirColourAndTransparentNeighboursAreIgnored)
{
    // A 6-cell-wide grid has no coarse level: the hole starts at the mean and relaxes in place.
    GridLevel grid = painted_grid(6, 30, 2, 5, 2, 20, flat);
    for (std::size_t y = 0; y < 30; ++y)
        grid.known[y * 6 + 0] = 0; // a transparent column, colour 0
    const std::vector<Colour> filled = fill_membrane(grid, {});
    for (std::size_t y = 5; y < 25; ++y) {
        for (std::size_t x = 2; x < 4; ++x) {
            EXPECT_NEAR(filled[y * 6 + x][0], 50.0f, 0.05f);
            EXPECT_NEAR(filled[y * 6 + x][2], 70.0f, 0.05f);
        }
    }
}

TEST(MembraneFill, InterpolatesLinearlyBetweenTwoSides)
{
    const GridLevel grid = painted_grid(64, 40, 8, 0, 48, 40, [](std::size_t x, std::size_t) {
        return x < 8 ? Colour{0.0f, 0.0f, 0.0f} : Colour{240.0f, 240.0f, 240.0f};
    });
    const std::vector<Colour> filled = fill_membrane(grid, {});
    // Harmonic between column 7 (0) and column 56 (240): linear in x.
    for (const std::size_t x : {16u, 32u, 48u})
        EXPECT_NEAR(filled[20 * 64 + x][0], 240.0f * (x - 7.0f) / 49.0f, 1.5f) << x;
}

TEST(PatchSynthesis, LabOfReferenceColours)
{
    struct Case {
        Colour rgb;
        Lab lab;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{255, 255, 255}, {100, 0, 0}},
        {{255, 0, 0}, {53.24f, 80.09f, 67.20f}},
        {{0, 0, 255}, {32.30f, 79.19f, -107.86f}},
    };
    for (const Case& tc : cases) {
        const Lab lab = srgb_to_lab(tc.rgb);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(lab[k], tc.lab[k], 0.05f) << k;
    }
}

TEST(PatchSynthesis, NoCompletePatchAtAnySizeIsNoSource)
{
    GridLevel grid = painted_grid(20, 20, 5, 5, 10, 10, flat);
    grid.source = Flags(grid.size(), 0);
    EXPECT_THROW(synthesize_patches(grid, {}), NoSource);
}

TEST(PatchSynthesis, SmallestPatchesAreUsedWhenOnlyTheyFit)
{
    // Source cells form 5 x 5 windows but no 7 x 7: radius 2; a single centre takes every hole cell.
    GridLevel grid = painted_grid(20, 20, 10, 10, 6, 6, [](std::size_t x, std::size_t y) {
        return Colour{static_cast<float>(x * 10), static_cast<float>(y * 10), 0.0f};
    });
    grid.source = Flags(grid.size(), 0);
    for (std::size_t y = 0; y < 5; ++y)
        for (std::size_t x = 0; x < 5; ++x)
            grid.source[y * 20 + x] = 1;
    const GuideFields guides = compute_guide_fields(grid, {});
    const LevelResult result = match_and_vote(grid, guides, nullptr, 5, {});
    for (const std::size_t t : flagged_cells(grid.hole))
        EXPECT_EQ(result.match_of(t), 2u * 20 + 2);
    // Every vote comes from the single 5 x 5 source patch.
    for (const std::size_t t : flagged_cells(grid.hole)) {
        EXPECT_LE(result.colour_of(t)[0], 40.0f + 1e-3f);
        EXPECT_LE(result.colour_of(t)[1], 40.0f + 1e-3f);
    }
}

TEST(PatchSynthesis, LineGuidesCarryEqualEndsAcrossTheHole)
{
    // Uniform left and right of a hole spanning the grid's height: every line through a hole
    // cell joins two cells of the same guide mean, which the hole cell then takes exactly.
    const GridLevel grid = painted_grid(60, 30, 20, 0, 20, 30, flat);
    const GuideFields guides = compute_guide_fields(grid, {});
    const Lab expected = srgb_to_lab(flat(0, 0));
    for (const std::size_t t : flagged_cells(grid.hole))
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(guides.mean[t][k], expected[k], 1e-3f);
}

} // namespace
