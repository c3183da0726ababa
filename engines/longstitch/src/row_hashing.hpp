// Per-row signatures of frames and of the stitched image: two 64-bit row hashes (exact bytes, and
// coarse channel means that tolerate small colour changes) and block profiles (one sum of the
// colour bytes per 8 pixels) for the pixel-level scores. Pixels are R, G, B, 255, rows packed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velqa::longstitch {

enum class HashMethod : std::uint8_t { Exact = 0, Coarse = 1, Similar = 2 };

std::string_view method_text(HashMethod method);

// The pixels of a row that enter its hash: the width without the right band of
// max(width / 10, right_margin) pixels, or the whole width when that band would cover it.
std::uint32_t hashed_width(std::uint32_t width, std::uint32_t right_margin);
// The most 8-pixel blocks a profile covers, left of the same band (0 when the band covers all).
std::uint32_t profile_block_limit(std::uint32_t width, std::uint32_t right_margin);

using RowHashes = std::vector<std::uint64_t>;

// One hash per row of min(rows, buffer / stride) rows; hashed_width >= 1.
RowHashes exact_row_hashes(std::span<const std::uint8_t> buffer, std::uint32_t width, std::uint32_t hashed_width,
                           std::size_t rows);
RowHashes coarse_row_hashes(std::span<const std::uint8_t> buffer, std::uint32_t width, std::uint32_t hashed_width,
                            std::size_t rows);

std::uint64_t exact_row_hash(const std::uint8_t* row, std::uint32_t hashed_width);
std::uint64_t coarse_row_hash(const std::uint8_t* row, std::uint32_t hashed_width);

// A block's value: the sum of 24 colour bytes, at most 6120, so 16 bits hold it and the
// differences of two.
using BlockValue = std::uint16_t;

// Block profiles of many rows, all of the same block count, stored one row after another.
struct RowProfiles {
    std::size_t blocks = 0;
    std::size_t rows = 0;
    std::vector<BlockValue> values;

    const BlockValue* row(std::size_t index) const { return values.data() + index * blocks; }
};

// Blocks of one row of `length` bytes: min(length / 32, limit), each the sum of 24 colour bytes.
std::vector<std::uint32_t> row_block_profile(std::span<const std::uint8_t> row, std::uint32_t limit);

// Rows to profile, ascending, when a caller reads only some of a range: the others stay 0.
using ProfiledRowList = std::vector<std::size_t>;

// Profiles of frame rows [first, last) of a buffer of rows `stride` bytes apart (of the listed
// frame rows only, when `only` is given).
RowProfiles frame_row_profiles(std::span<const std::uint8_t> buffer, std::size_t stride, std::size_t first,
                               std::size_t last, std::uint32_t limit, const ProfiledRowList* only = nullptr);

// Profiles of image rows [lo, hi) of an image held as strips of whole rows (of the listed image
// rows only, when `only` is given).
RowProfiles image_row_profiles(std::span<const std::vector<std::uint8_t>> strips, std::size_t stride, std::size_t lo,
                               std::size_t hi, std::uint32_t limit, const ProfiledRowList* only = nullptr);

} // namespace velqa::longstitch
