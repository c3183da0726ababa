#include "frame_profile.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace velqa::longstitch {

namespace {

constexpr std::size_t kSampledRows = 256;
constexpr std::uint32_t kInformativeSpread = 48;
constexpr std::uint32_t kBlockDifference = 96;
constexpr float kMatchedRowDifference = 2.0f;

std::uint32_t distance(std::uint32_t a, std::uint32_t b)
{
    return a > b ? a - b : b - a;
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

std::vector<std::uint32_t> row_medians(const RowProfiles& profiles)
{
    std::vector<std::uint32_t> medians(profiles.rows, 0);
    std::vector<std::uint32_t> sorted;
    for (std::size_t r = 0; r < profiles.rows && profiles.blocks > 0; ++r) {
        sorted.assign(profiles.row(r), profiles.row(r) + profiles.blocks);
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        medians[r] = sorted[sorted.size() / 2];
    }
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
    frame.profiles = frame_row_profiles(pixels, stride, first, end, limit);
    frame.medians = row_medians(frame.profiles);
    const std::size_t stride_rows = (end - first + kSampledRows - 1) / kSampledRows;
    for (std::size_t r = first; r < end && frame.profiles.blocks > 0; r += stride_rows) {
        const std::uint32_t* values = frame.row(r);
        const auto [low, high] = std::minmax_element(values, values + frame.profiles.blocks);
        if (*high - *low > kInformativeSpread)
            frame.informative.push_back(r);
    }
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
        std::uint64_t sum = 0;
        for (std::size_t k = 0; k < blocks; ++k)
            sum += distance(f[k], i[k]);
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
        for (std::size_t k = 0; k < blocks; ++k) {
            if (mask[k] == 0)
                continue;
            const bool informative =
                distance(f[k], f_median) > kBlockDifference || distance(i[k], i_median) > kBlockDifference;
            if (!informative)
                continue;
            ++result.informative;
            if (distance(f[k], i[k]) > kBlockDifference)
                ++result.mismatched;
        }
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
