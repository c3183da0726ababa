#include "row_hashing.hpp"

#include "engine_parallel.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace velqa::longstitch {

using engine::parallel_for;

namespace {

constexpr std::uint64_t kMix = 0x517cc1b727220a95ULL;
constexpr std::size_t kRowGrain = 64;

std::uint64_t mix(std::uint64_t h, std::uint64_t value)
{
    return (std::rotl(h, 5) ^ value) * kMix;
}

std::uint64_t read_le64(const std::uint8_t* bytes)
{
    std::uint64_t value = 0;
    for (int k = 7; k >= 0; --k)
        value = (value << 8) | bytes[k];
    return value;
}

std::uint32_t right_band(std::uint32_t width, std::uint32_t right_margin)
{
    return std::max(width / 10, right_margin);
}

std::size_t hashed_rows(std::span<const std::uint8_t> buffer, std::uint32_t width, std::size_t rows)
{
    const std::size_t stride = std::size_t{width} * 4;
    return stride == 0 ? 0 : std::min(rows, buffer.size() / stride);
}

template <class RowHash>
RowHashes hash_rows(std::span<const std::uint8_t> buffer, std::uint32_t width, std::uint32_t hashed_width,
                    std::size_t rows, RowHash row_hash)
{
    if (hashed_width == 0 || hashed_width > width)
        throw std::logic_error("hashed width outside the row");
    const std::size_t n = hashed_rows(buffer, width, rows);
    const std::size_t stride = std::size_t{width} * 4;
    RowHashes hashes(n);
    parallel_for(n, kRowGrain, [&](std::size_t first, std::size_t end) {
        for (std::size_t r = first; r < end; ++r)
            hashes[r] = row_hash(buffer.data() + r * stride, hashed_width);
    });
    return hashes;
}

void profile_into(const std::uint8_t* row, std::size_t blocks, std::uint32_t* out)
{
    for (std::size_t k = 0; k < blocks; ++k) {
        const std::uint8_t* block = row + k * 32;
        std::uint32_t sum = 0;
        for (int px = 0; px < 8; ++px)
            sum += std::uint32_t{block[px * 4]} + block[px * 4 + 1] + block[px * 4 + 2];
        out[k] = sum;
    }
}

} // namespace

std::string_view method_text(HashMethod method)
{
    switch (method) {
    case HashMethod::Exact:
        return "Exact";
    case HashMethod::Coarse:
        return "Coarse";
    case HashMethod::Similar:
        return "Similar";
    }
    return "Similar";
}

std::uint32_t hashed_width(std::uint32_t width, std::uint32_t right_margin)
{
    const std::uint32_t band = right_band(width, right_margin);
    return band < width ? width - band : width;
}

std::uint32_t profile_block_limit(std::uint32_t width, std::uint32_t right_margin)
{
    const std::uint32_t band = right_band(width, right_margin);
    return band < width ? (width - band) / 8 : 0;
}

std::uint64_t exact_row_hash(const std::uint8_t* row, std::uint32_t hashed_width)
{
    std::uint64_t h = 0;
    const std::size_t words = hashed_width / 2;
    for (std::size_t w = 0; w < words; ++w)
        h = mix(h, read_le64(row + w * 8));
    if (hashed_width % 2 != 0) {
        const std::uint8_t* tail = row + words * 8;
        for (int k = 0; k < 4; ++k)
            h = mix(h, tail[k]);
    }
    return h;
}

std::uint64_t coarse_row_hash(const std::uint8_t* row, std::uint32_t hashed_width)
{
    std::uint64_t sum_r = 0, sum_g = 0, sum_b = 0;
    for (std::uint32_t px = 0; px < hashed_width; ++px) {
        sum_r += row[px * 4];
        sum_g += row[px * 4 + 1];
        sum_b += row[px * 4 + 2];
    }
    const std::uint64_t mean_r = (sum_r / hashed_width) & ~std::uint64_t{7};
    const std::uint64_t mean_g = (sum_g / hashed_width) & ~std::uint64_t{7};
    const std::uint64_t mean_b = (sum_b / hashed_width) & ~std::uint64_t{7};
    return mean_r * 73856093ULL + mean_g * 19349663ULL + mean_b * 83492791ULL;
}

RowHashes exact_row_hashes(std::span<const std::uint8_t> buffer, std::uint32_t width, std::uint32_t hashed_width,
                           std::size_t rows)
{
    return hash_rows(buffer, width, hashed_width, rows, exact_row_hash);
}

RowHashes coarse_row_hashes(std::span<const std::uint8_t> buffer, std::uint32_t width, std::uint32_t hashed_width,
                            std::size_t rows)
{
    return hash_rows(buffer, width, hashed_width, rows, coarse_row_hash);
}

std::vector<std::uint32_t> row_block_profile(std::span<const std::uint8_t> row, std::uint32_t limit)
{
    std::vector<std::uint32_t> profile(std::min<std::size_t>(row.size() / 32, limit));
    profile_into(row.data(), profile.size(), profile.data());
    return profile;
}

RowProfiles frame_row_profiles(std::span<const std::uint8_t> buffer, std::size_t stride, std::size_t first,
                               std::size_t last, std::uint32_t limit)
{
    RowProfiles out;
    if (last <= first)
        return out;
    if (last * stride > buffer.size())
        throw std::logic_error("profiled rows outside the frame");
    out.blocks = std::min<std::size_t>(stride / 32, limit);
    out.rows = last - first;
    out.values.resize(out.blocks * out.rows);
    parallel_for(out.rows, kRowGrain, [&](std::size_t lo, std::size_t hi) {
        for (std::size_t r = lo; r < hi; ++r)
            profile_into(buffer.data() + (first + r) * stride, out.blocks, out.values.data() + r * out.blocks);
    });
    return out;
}

RowProfiles image_row_profiles(std::span<const std::vector<std::uint8_t>> strips, std::size_t stride, std::size_t lo,
                               std::size_t hi, std::uint32_t limit)
{
    RowProfiles out;
    if (hi <= lo || stride == 0)
        return out;
    // Collect the row slices first so that the profiling itself splits evenly across the pool.
    std::vector<const std::uint8_t*> slices;
    slices.reserve(hi - lo);
    std::size_t row = 0;
    for (const auto& strip : strips) {
        if (row >= hi)
            break;
        const std::size_t strip_rows = strip.size() / stride;
        const std::size_t skip = lo > row ? std::min(lo - row, strip_rows) : 0;
        for (std::size_t r = skip; r < strip_rows && row + r < hi; ++r)
            slices.push_back(strip.data() + r * stride);
        row += strip_rows;
    }
    out.blocks = std::min<std::size_t>(stride / 32, limit);
    out.rows = slices.size();
    out.values.resize(out.blocks * out.rows);
    parallel_for(out.rows, kRowGrain, [&](std::size_t first, std::size_t end) {
        for (std::size_t r = first; r < end; ++r)
            profile_into(slices[r], out.blocks, out.values.data() + r * out.blocks);
    });
    return out;
}

} // namespace velqa::longstitch
