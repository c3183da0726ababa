/*
 * Pins down the hashes and block sums computed from RGBA rows, and the error texts. Exact hashes
 * must tell any colour change within the hashed width, coarse ones must absorb small changes, and
 * both must ignore what lies to the right of that width. Small rows built by hand keep each
 * expected number easy to work out.
 */
#include "row_hashing.hpp"
#include "stitch_error.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace velqa::longstitch {
namespace {

std::vector<std::uint8_t> row_of(std::initializer_list<std::array<std::uint8_t, 3>> pixels)
{
    std::vector<std::uint8_t> row;
    for (const auto& px : pixels)
        row.insert(row.end(), {px[0], px[1], px[2], 255});
    return row;
}

TEST(RowHashing, ExactHashesMatchTheWorkedValues)
{
    // Fixed constants for rows of one, two and three pixels, so a change to the hash formula shows
    // even if it stays consistent with itself.
    EXPECT_EQ(exact_row_hash(row_of({{1, 2, 3}}).data(), 1), 0xe9e7fbcdc37e46a0ULL);
    EXPECT_EQ(exact_row_hash(row_of({{1, 2, 3}, {4, 5, 6}}).data(), 2), 0xf15ba149f5f63495ULL);
    EXPECT_EQ(exact_row_hash(row_of({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}).data(), 3), 0x96d43f52e827db82ULL);
}

TEST(RowHashing, CoarseHashesToleratesSmallColourChanges)
{
    EXPECT_EQ(coarse_row_hash(row_of({{10, 20, 30}, {10, 20, 30}, {10, 20, 30}}).data(), 3), 2904270336ULL);
    // The mean colour is (15.5, 23.5, 31.5), in the same steps of eight as (10, 20, 30), though
    // the second pixel alone is one step higher in each channel. The pixel count differs too and
    // must not matter.
    EXPECT_EQ(coarse_row_hash(row_of({{15, 23, 31}, {16, 24, 32}}).data(), 2), 2904270336ULL);
    EXPECT_EQ(coarse_row_hash(row_of({{0, 0, 0}, {0, 0, 0}}).data(), 2), 0u);
    EXPECT_NE(exact_row_hash(row_of({{0, 0, 0}, {0, 0, 0}}).data(), 2), 0u) << "the opaque alpha byte enters";
    EXPECT_NE(coarse_row_hash(row_of({{8, 16, 24}}).data(), 1), coarse_row_hash(row_of({{16, 16, 24}}).data(), 1));
}

TEST(RowHashing, PixelsRightOfTheHashedWidthNeverEnter)
{
    struct Case {
        std::uint32_t width, right_margin, hashed, blocks;
    };
    // The widths fit the smaller of width minus margin and nine tenths of the width: 640 with
    // margin 20 gives 576, not 620. A margin that takes the whole width is ignored for hashing but
    // leaves no blocks; otherwise blocks are the hashed width over eight, rounded down.
    const Case cases[] = {{10, 0, 9, 1}, {100, 30, 70, 8}, {100, 100, 100, 0}, {100, 250, 100, 0}, {640, 20, 576, 72}};
    for (const Case& c : cases) {
        EXPECT_EQ(hashed_width(c.width, c.right_margin), c.hashed) << c.width << " " << c.right_margin;
        EXPECT_EQ(profile_block_limit(c.width, c.right_margin), c.blocks) << c.width << " " << c.right_margin;
    }

    std::vector<std::uint8_t> rows = row_of({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}});
    const std::vector<std::uint8_t> second = row_of({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {99, 99, 99}});
    rows.insert(rows.end(), second.begin(), second.end());
    const RowHashes exact = exact_row_hashes(rows, 4, 3, 2);
    const RowHashes coarse = coarse_row_hashes(rows, 4, 3, 2);
    ASSERT_EQ(exact.size(), 2u);
    EXPECT_EQ(exact[0], exact[1]);
    EXPECT_EQ(coarse[0], coarse[1]);
    const RowHashes whole = exact_row_hashes(rows, 4, 4, 2);
    EXPECT_NE(whole[0], whole[1]);
    EXPECT_EQ(exact_row_hashes(rows, 4, 3, 5).size(), 2u) << "only whole rows of the buffer are hashed";
}

TEST(RowHashing, BlockProfilesSumTheColourBytesOfEightPixels)
{
    std::vector<std::uint8_t> row(10 * 4);
    for (std::size_t px = 0; px < 10; ++px)
        row[px * 4] = 1, row[px * 4 + 1] = 2, row[px * 4 + 2] = 3, row[px * 4 + 3] = 255;
    // Eight pixels of 1 + 2 + 3 give 48, so alpha stays out of the sum. The last two pixels fill
    // no block, although the limit would allow five.
    EXPECT_EQ(row_block_profile(row, 5), (std::vector<std::uint32_t>{48}));
    EXPECT_TRUE(row_block_profile(row, 0).empty());
    // A block needs 32 bytes, so 31 give none.
    EXPECT_TRUE(row_block_profile(std::span(row).first(31), 5).empty());

    // Image rows are read across strips as one sequence.
    const std::size_t stride = 32;
    std::vector<std::vector<std::uint8_t>> strips{std::vector<std::uint8_t>(2 * stride, 1),
                                                  std::vector<std::uint8_t>(3 * stride, 2)};
    // Rows 1 to 3 are read: the last row of the first strip (8 * 3 * 1 = 24) and the first two of
    // the second (8 * 3 * 2 = 48).
    const RowProfiles profiles = image_row_profiles(strips, stride, 1, 4, 1);
    ASSERT_EQ(profiles.rows, 3u);
    EXPECT_EQ(profiles.row(0)[0], 24u);
    EXPECT_EQ(profiles.row(1)[0], 48u);
    EXPECT_EQ(profiles.row(2)[0], 48u);
}

TEST(StitchErrorText, TextsAreFixed)
{
    EXPECT_EQ(StitchError::no_overlap().text(), "no overlap found between the two images");
    EXPECT_EQ(StitchError::no_overlap().text().size(), 39u);
    EXPECT_EQ(StitchError::invalid_frame("x y ").text(), "invalid frame: x y ");
}

} // namespace
} // namespace velqa::longstitch
