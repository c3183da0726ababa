#include "frame_profile.hpp"

#include "engine_parallel.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace velqa::longstitch {

using engine::parallel_for;

namespace {

constexpr std::size_t kSampledRows = 256;
constexpr std::uint32_t kInformativeSpread = 48;
constexpr std::uint32_t kBlockDifference = 96;
constexpr float kMatchedRowDifference = 2.0f;
constexpr std::size_t kMedianGrain = 64;

// Block values are sums of 24 bytes (at most 6120), so signed 32-bit differences are exact and
// let the compiler vectorise the per-block loops below.
std::int32_t gap(std::uint32_t a, std::uint32_t b)
{
    const std::int32_t d = static_cast<std::int32_t>(a) - static_cast<std::int32_t>(b);
    return d < 0 ? -d : d;
}

std::uint64_t row_distance(const std::uint32_t* f, const std::uint32_t* i, std::size_t blocks)
{
    std::uint64_t sum = 0;
    for (std::size_t k = 0; k < blocks; ++k)
        sum += static_cast<std::uint32_t>(gap(f[k], i[k]));
    return sum;
}

struct BlockCounts {
    std::uint32_t informative = 0;
    std::uint32_t mismatched = 0;
};

// Blocks of one row pair that are set in the mask and carry content in either row, and of those
// the ones whose values differ: without branches, one pass over the row.
BlockCounts row_fit(const std::uint32_t* f, const std::uint32_t* i, const std::uint8_t* mask, std::size_t blocks,
                    std::uint32_t f_median, std::uint32_t i_median)
{
    const auto limit = static_cast<std::int32_t>(kBlockDifference);
    std::uint32_t informative = 0;
    std::uint32_t mismatched = 0;
    for (std::size_t k = 0; k < blocks; ++k) {
        const std::uint32_t content = (gap(f[k], f_median) > limit) | (gap(i[k], i_median) > limit);
        const std::uint32_t counted = content & (mask[k] != 0);
        informative += counted;
        mismatched += counted & (gap(f[k], i[k]) > limit);
    }
    return {informative, mismatched};
}

// Frame rows [from, to) of the profile that fall on image rows [lo, hi) at the offset.
struct Overlap {
    std::int64_t from = 0;
    std::int64_t to = 0;
};

std::optional<Overlap> overlap_of(const FrameProfile& frame, const ProfiledRows& image, std::int64_t offset,
                                  std::size_t least)
{
    const std::int64_t from = std::max<std::int64_t>(static_cast<std::int64_t>(frame.first), image.lo - offset);
    const std::int64_t to = std::min<std::int64_t>(static_cast<std::int64_t>(frame.end), image.hi - offset);
    if (to - from < static_cast<std::int64_t>(least))
        return std::nullopt;
    return Overlap{from, to};
}

std::string float_text(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

std::vector<std::uint32_t> row_medians(const RowProfiles& profiles, const ProfiledRowList* only)
{
    std::vector<std::uint32_t> medians(profiles.rows, 0);
    if (profiles.blocks == 0)
        return medians;
    const std::size_t count = only != nullptr ? only->size() : profiles.rows;
    parallel_for(count, kMedianGrain, [&](std::size_t first, std::size_t end) {
        std::vector<std::uint32_t> sorted;
        for (std::size_t k = first; k < end; ++k) {
            const std::size_t r = only != nullptr ? (*only)[k] : k;
            sorted.assign(profiles.row(r), profiles.row(r) + profiles.blocks);
            const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
            std::nth_element(sorted.begin(), middle, sorted.end());
            medians[r] = *middle;
        }
    });
    return medians;
}

std::optional<FrameProfile> build_frame_profile(std::span<const std::uint8_t> pixels, std::size_t stride,
                                                std::size_t first, std::size_t end, std::uint32_t limit)
{
    if (first >= end || limit == 0)
        return std::nullopt;
    FrameProfile frame;
    frame.first = first;
    frame.end = end;
    frame.limit = limit;
    const std::size_t stride_rows = (end - first + kSampledRows - 1) / kSampledRows;
    ProfiledRowList sampled;
    for (std::size_t r = first; r < end; r += stride_rows)
        sampled.push_back(r);
    frame.profiles = frame_row_profiles(pixels, stride, first, end, limit, &sampled);
    ProfiledRowList informative_slots;
    for (const std::size_t r : sampled) {
        if (frame.profiles.blocks == 0)
            break;
        const std::uint32_t* values = frame.row(r);
        const auto [low, high] = std::minmax_element(values, values + frame.profiles.blocks);
        if (*high - *low > kInformativeSpread) {
            frame.informative.push_back(r);
            informative_slots.push_back(r - first);
        }
    }
    frame.medians = row_medians(frame.profiles, &informative_slots);
    return frame;
}

std::optional<Similarity> similarity(const FrameProfile& frame, const ProfiledRows& image, std::int64_t offset,
                                     std::size_t least_overlap)
{
    const std::optional<Overlap> overlap = overlap_of(frame, image, offset, least_overlap);
    if (!overlap)
        return std::nullopt;
    Similarity s;
    double total = 0.0;
    const float scale = static_cast<float>(frame.limit) * 24.0f;
    const std::size_t blocks = std::min(frame.profiles.blocks, image.profiles->blocks);
    for (const std::size_t r : frame.informative) {
        const auto row = static_cast<std::int64_t>(r);
        if (row < overlap->from || row >= overlap->to)
            continue;
        const std::uint32_t* f = frame.row(r);
        const std::uint32_t* i = image.profiles->row(static_cast<std::size_t>(row + offset - image.lo));
        const std::uint64_t sum = row_distance(f, i, blocks);
        const float d = static_cast<float>(sum) / scale;
        ++s.compared;
        if (d <= kMatchedRowDifference)
            ++s.matched;
        total += d;
    }
    s.mean = s.compared == 0 ? 0.0f : static_cast<float>(total / static_cast<double>(s.compared));
    return s;
}

std::optional<Fit> fit(const FrameProfile& frame, const BlockMasks& masks, const ProfiledRows& image,
                       std::int64_t offset, std::size_t least_overlap)
{
    const std::optional<Overlap> overlap = overlap_of(frame, image, offset, least_overlap);
    if (!overlap)
        return std::nullopt;
    Fit result;
    for (const std::size_t r : frame.informative) {
        const auto row = static_cast<std::int64_t>(r);
        if (row < overlap->from || row >= overlap->to)
            continue;
        ++result.rows;
        const std::size_t image_index = static_cast<std::size_t>(row + offset - image.lo);
        const std::uint32_t* f = frame.row(r);
        const std::uint32_t* i = image.profiles->row(image_index);
        const std::uint32_t f_median = frame.median(r);
        const std::uint32_t i_median = (*image.medians)[image_index];
        const std::vector<std::uint8_t>& mask = masks[r];
        const std::size_t blocks = std::min({frame.profiles.blocks, image.profiles->blocks, mask.size()});
        const BlockCounts counts = row_fit(f, i, mask.data(), blocks, f_median, i_median);
        result.informative += counts.informative;
        result.mismatched += counts.mismatched;
    }
    return result;
}

std::string similarity_text(const Similarity& s)
{
    return "Similarity { matched: " + std::to_string(s.matched) + ", compared: " + std::to_string(s.compared) +
           ", mean: " + float_text(s.mean) + " }";
}

std::string fit_text(const Fit& f)
{
    return "Fit { mismatched: " + std::to_string(f.mismatched) + ", informative: " + std::to_string(f.informative) +
           ", rows: " + std::to_string(f.rows) + " }";
}

} // namespace velqa::longstitch
