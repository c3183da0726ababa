// The frame scores run in vectorised 16-bit kernels: they must count exactly what the per-block
// rules say, for block values up to the largest a row can give, differences on either side of
// the threshold, and rows whose block count is no multiple of any vector width; summed with
// early rejection they must stop only where the ratio is certain to end above the bound.
#include "frame_profile.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace velqa::longstitch {
namespace {

constexpr std::uint32_t kLimit = 96; // the block difference that counts as a change

std::uint32_t gap(std::uint32_t a, std::uint32_t b)
{
    return a > b ? a - b : b - a;
}

// Rows of pixels whose blocks land near one another: either all levels of a block (up to 255,
// the largest block sums) or levels a little above or below a shared base.
std::vector<std::uint8_t> pixels_of(std::size_t rows, std::size_t width, std::mt19937& random, int base)
{
    std::vector<std::uint8_t> pixels(rows * width * 4);
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_int_distribution<int> jitter(-6, 6);
    for (std::size_t k = 0; k < pixels.size(); k += 4) {
        const int kind = pick(random);
        const int level = kind == 0   ? 255
                          : kind == 1 ? 0
                                      : std::clamp(base + jitter(random) * (kind == 2 ? 1 : 3), 0, 255);
        pixels[k] = pixels[k + 1] = pixels[k + 2] = static_cast<std::uint8_t>(level);
        pixels[k + 3] = 255;
    }
    return pixels;
}

Fit reference_fit(const FrameProfile& frame, const BlockMasks& masks, const RowProfiles& image,
                  const std::vector<std::uint32_t>& medians, std::int64_t offset)
{
    Fit expected;
    for (const std::size_t r : frame.informative) {
        const std::int64_t image_row = static_cast<std::int64_t>(r) + offset;
        if (image_row < 0 || image_row >= static_cast<std::int64_t>(image.rows))
            continue;
        ++expected.rows;
        const auto i = static_cast<std::size_t>(image_row);
        for (std::size_t k = 0; k < frame.profiles.blocks; ++k) {
            const std::uint32_t fv = frame.row(r)[k];
            const std::uint32_t iv = image.row(i)[k];
            const bool content = gap(fv, frame.median(r)) > kLimit || gap(iv, medians[i]) > kLimit;
            if (!content || masks[r][k] == 0)
                continue;
            ++expected.informative;
            expected.mismatched += gap(fv, iv) > kLimit ? 1 : 0;
        }
    }
    return expected;
}

TEST(FrameScores, FitAndSimilarityCountWhatThePerBlockRulesSay)
{
    std::mt19937 random(5);
    for (const std::size_t width : {32u * 8, 37u * 8, 61u * 8, 300u * 8}) {
        SCOPED_TRACE(width);
        const std::size_t rows = 40;
        const std::size_t stride = width * 4;
        const std::vector<std::uint8_t> frame_pixels = pixels_of(rows, width, random, 120);
        const std::vector<std::uint8_t> image_pixels = pixels_of(rows, width, random, 124);
        const auto limit = static_cast<std::uint32_t>(width / 8);
        const std::optional<FrameProfile> frame = build_frame_profile(frame_pixels, stride, 0, rows, limit);
        ASSERT_TRUE(frame && !frame->informative.empty());
        const RowProfiles image = frame_row_profiles(image_pixels, stride, 0, rows, limit);
        const std::vector<std::uint32_t> medians = row_medians(image);
        BlockMasks masks(rows);
        std::bernoulli_distribution set(0.7);
        for (const std::size_t r : frame->informative)
            for (std::size_t k = 0; k < frame->profiles.blocks; ++k)
                masks[r].push_back(set(random) ? 1 : 0);
        const ProfiledRows window{&image, &medians, 0, static_cast<std::int64_t>(rows)};
        for (const std::int64_t offset : {-7, 0, 3}) {
            SCOPED_TRACE(offset);
            const std::optional<Fit> got = fit(*frame, masks, window, offset, 1);
            ASSERT_TRUE(got);
            const Fit expected = reference_fit(*frame, masks, image, medians, offset);
            EXPECT_EQ(got->rows, expected.rows);
            EXPECT_EQ(got->informative, expected.informative);
            EXPECT_EQ(got->mismatched, expected.mismatched);
            EXPECT_GT(expected.mismatched, 0u);
            EXPECT_LT(expected.mismatched, expected.informative);

            // Summed with early rejection: a stopped fit is one whose ratio is above the bound,
            // a complete one is the fit itself, and carrying a stopped one on completes it.
            const FitCapacity capacity = fit_capacity(*frame, masks, image.blocks);
            for (const FitBound bound : {FitBound{0, 1}, FitBound{1, 4}, FitBound{1, 2}, FitBound{1, 1}}) {
                SCOPED_TRACE(testing::Message() << bound.num << "/" << bound.den);
                PartialFit partial;
                ASSERT_TRUE(fit_onward(*frame, masks, window, offset, 1, capacity, bound, partial));
                if (!partial.complete) {
                    EXPECT_GT(std::uint64_t{expected.mismatched} * bound.den,
                              std::uint64_t{bound.num} * expected.informative);
                }
                if (bound.num == bound.den) {
                    EXPECT_TRUE(partial.complete); // no ratio is above 1
                }
                ASSERT_TRUE(fit_onward(*frame, masks, window, offset, 1, capacity, {1, 1}, partial));
                ASSERT_TRUE(partial.complete);
                EXPECT_EQ(partial.fit.rows, expected.rows);
                EXPECT_EQ(partial.fit.informative, expected.informative);
                EXPECT_EQ(partial.fit.mismatched, expected.mismatched);
            }
            PartialFit stopped;
            ASSERT_TRUE(fit_onward(*frame, masks, window, offset, 1, capacity, {0, 1}, stopped));
            EXPECT_FALSE(stopped.complete);

            const std::optional<Similarity> sim = similarity(*frame, window, offset, 1);
            ASSERT_TRUE(sim);
            std::uint64_t compared = 0;
            std::uint64_t matched = 0;
            const double scale = static_cast<double>(frame->limit) * 24.0;
            for (const std::size_t r : frame->informative) {
                const std::int64_t image_row = static_cast<std::int64_t>(r) + offset;
                if (image_row < 0 || image_row >= static_cast<std::int64_t>(rows))
                    continue;
                std::uint64_t sum = 0;
                for (std::size_t k = 0; k < frame->profiles.blocks; ++k)
                    sum += gap(frame->row(r)[k], image.row(static_cast<std::size_t>(image_row))[k]);
                ++compared;
                matched += static_cast<float>(sum) / static_cast<float>(scale) <= 2.0f ? 1 : 0;
            }
            EXPECT_EQ(sim->compared, compared);
            EXPECT_EQ(sim->matched, matched);

            // Counted only, giving up on rows: the same counts, and the same mean when no row
            // was given up; against the frame's own rows every row matches and none is given up.
            const RowProfiles itself = frame_row_profiles(frame_pixels, stride, 0, rows, limit);
            const std::vector<std::uint32_t> own_medians = row_medians(itself);
            const ProfiledRows own{&itself, &own_medians, 0, static_cast<std::int64_t>(rows)};
            for (const ProfiledRows& against : {window, own}) {
                const std::optional<Similarity> whole = similarity(*frame, against, offset, 1);
                const std::optional<CountedSimilarity> counted = matched_rows(*frame, against, offset, 1);
                ASSERT_TRUE(whole && counted);
                EXPECT_EQ(counted->similarity.matched, whole->matched);
                EXPECT_EQ(counted->similarity.compared, whole->compared);
                EXPECT_EQ(counted->complete, whole->matched == whole->compared);
                if (counted->complete) {
                    EXPECT_EQ(counted->similarity.mean, whole->mean);
                }
            }
            EXPECT_EQ(matched_rows(*frame, own, 0, 1)->similarity.matched, frame->informative.size());
        }
    }
}

TEST(FrameScores, TheLargestBlockValuesKeepTheirDifferences)
{
    // A quarter of each frame row white, the rest and the whole image black: the white blocks
    // differ from their row's median and from the image by 6120, the most a block can.
    const std::size_t width = 8 * 20;
    std::vector<std::uint8_t> frame_pixels(2 * width * 4, 0);
    std::vector<std::uint8_t> image_pixels(2 * width * 4, 0);
    for (std::size_t k = 3; k < image_pixels.size(); k += 4)
        frame_pixels[k] = image_pixels[k] = 255;
    for (std::size_t r = 0; r < 2; ++r)
        for (std::size_t x = 0; x < width / 4; ++x)
            for (int c = 0; c < 3; ++c)
                frame_pixels[(r * width + x) * 4 + c] = 255;
    const std::optional<FrameProfile> frame = build_frame_profile(frame_pixels, width * 4, 0, 2, 20);
    ASSERT_TRUE(frame && frame->informative.size() == 2);
    const RowProfiles image = frame_row_profiles(image_pixels, width * 4, 0, 2, 20);
    const std::vector<std::uint32_t> medians = row_medians(image);
    const BlockMasks masks(2, std::vector<std::uint8_t>(20, 1));
    const std::optional<Fit> got = fit(*frame, masks, {&image, &medians, 0, 2}, 0, 1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->informative, 10u);
    EXPECT_EQ(got->mismatched, 10u);
}

} // namespace
} // namespace velqa::longstitch
