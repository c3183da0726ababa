/*
 * Reduces rows of pixels to hashes and block sums, spreading the rows over parallel_for. For
 * hashes, hash_rows checks the width, works out how many whole rows the buffer holds and hands
 * ranges of them to an exact or coarse loop. For profiles, the frame and image functions first
 * gather row pointers with their result slots, then profile_rows fills those slots. Every range
 * writes only its own part of a result sized beforehand, so no locking is needed.
 */
#include "row_hashing.hpp"

#include "engine_parallel.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace velqa::longstitch {

using engine::parallel_for;

namespace {

// An odd multiplier loses nothing modulo 2^64, and neither do the rotation and the xor in mix. Two
// rows that differ in a single mixed word therefore never share an exact hash.
constexpr std::uint64_t kMix = 0x517cc1b727220a95ULL;
constexpr std::size_t kRowGrain = 64;

std::uint64_t mix(std::uint64_t h, std::uint64_t value)
{
    return (std::rotl(h, 5) ^ value) * kMix;
}

// Built byte by byte, so the value is the same on any host and the pointer needs no alignment.
std::uint64_t read_le64(const std::uint8_t* bytes)
{
    std::uint64_t value = 0;
    for (int k = 7; k >= 0; --k)
        value = (value << 8) | bytes[k];
    return value;
}

std::uint32_t right_band(std::uint32_t width, std::uint32_t right_margin)
{
    // Both hashed_width and profile_block_limit take the band from here, so hashes and profiles
    // leave out the same columns. Width 1200 gives 120 pixels with a margin of 20, and 200 with a
    // margin of 200.
    return std::max(width / 10, right_margin);
}

std::size_t hashed_rows(std::span<const std::uint8_t> buffer, std::uint32_t width, std::size_t rows)
{
    const std::size_t stride = std::size_t{width} * 4;
    // A partial row at the end of the buffer is not hashed, so the result may have fewer entries
    // than the rows asked for.
    return stride == 0 ? 0 : std::min(rows, buffer.size() / stride);
}

// range_hash(first row, stride, hashed width, rows, out) hashes consecutive rows.
template <class RangeHash>
RowHashes hash_rows(std::span<const std::uint8_t> buffer, std::uint32_t width, std::uint32_t hashed_width,
                    std::size_t rows, RangeHash range_hash)
{
    // A width of 0 would divide by zero in the coarse hash, and one beyond the row would read into
    // the next row or past the buffer.
    if (hashed_width == 0 || hashed_width > width)
        throw std::logic_error("hashed width outside the row");
    const std::size_t n = hashed_rows(buffer, width, rows);
    const std::size_t stride = std::size_t{width} * 4;
    RowHashes hashes(n);
    parallel_for(n, kRowGrain, [&](std::size_t first, std::size_t end) {
        range_hash(buffer.data() + first * stride, stride, hashed_width, end - first, hashes.data() + first);
    });
    return hashes;
}

std::uint32_t pixel_word(const std::uint8_t* px)
{
    std::uint32_t v;
    // The copy allows any alignment. The byte order is the host's, and colour_sum and
    // coarse_row_hash count on R being in the lowest byte.
    std::memcpy(&v, px, 4);
    return v;
}

// Bytes 0, 1 and 2 of a little-endian pixel word, added.
std::uint32_t colour_sum(std::uint32_t v)
{
    return (v & 0xffu) + ((v >> 8) & 0xffu) + ((v >> 16) & 0xffu);
}

template <class Value> void profile_into(const std::uint8_t* row, std::size_t blocks, Value* out)
{
    for (std::size_t k = 0; k < blocks; ++k) {
        // A block is 8 pixels of 4 bytes. The caller must make sure that blocks * 32 bytes can be
        // read; pixels after the last full block are left out.
        const std::uint8_t* block = row + k * 32;
        std::uint32_t sum = 0;
        for (int px = 0; px < 8; ++px)
            sum += colour_sum(pixel_word(block + px * 4));
        out[k] = static_cast<Value>(sum);
    }
}

// The exact hashes of `count` rows at once: each row's hash is one serial chain of multiplies, so
// running independent chains side by side keeps the multiplier busy.
template <std::size_t count>
void exact_hashes_together(const std::uint8_t* first_row, std::size_t stride, std::uint32_t hashed_width,
                           std::uint64_t* out)
{
    // Must give exactly what exact_row_hash gives for each row, because exact_row_hashes uses both
    // on the same buffer and the results are compared as equals. A change to the mixing belongs in
    // both.
    std::uint64_t h[count] = {};
    const std::size_t words = hashed_width / 2;
    for (std::size_t w = 0; w < words; ++w)
        for (std::size_t k = 0; k < count; ++k)
            h[k] = mix(h[k], read_le64(first_row + k * stride + w * 8));
    for (std::size_t k = 0; k < count; ++k) {
        // Words hold two pixels, so an odd width leaves one, mixed in byte by byte. Width 5 takes
        // two words and then bytes 16 to 19; reading a third word would go beyond the hashed
        // pixels.
        if (hashed_width % 2 != 0) {
            const std::uint8_t* tail = first_row + k * stride + words * 8;
            for (int b = 0; b < 4; ++b)
                h[k] = mix(h[k], tail[b]);
        }
        out[k] = h[k];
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
    // Reached only by a value outside the enumerators.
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
    // Width 1000 with a margin of 50 leaves 900 pixels, which gives 112 blocks; the last 4 pixels
    // do not fill a block and are dropped.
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
    // 32-bit partial sums over runs short enough never to overflow, so the loop vectorises.
    constexpr std::uint32_t kRun = 1u << 16;
    // Each partial sum stays at or below 65536 * 255 = 16711680, far inside 32 bits, before it is
    // added to the 64-bit total.
    for (std::uint32_t start = 0; start < hashed_width; start += kRun) {
        const std::uint32_t end = start + std::min(kRun, hashed_width - start);
        std::uint32_t r = 0, g = 0, b = 0;
        for (std::uint32_t px = start; px < end; ++px) {
            const std::uint32_t v = pixel_word(row + std::size_t{px} * 4);
            r += v & 0xffu;
            g += (v >> 8) & 0xffu;
            b += (v >> 16) & 0xffu;
        }
        sum_r += r;
        sum_g += g;
        sum_b += b;
    }
    // Means are rounded down to a multiple of 8: 200 to 207 all become 200, but 207 and 208 still
    // differ, so a small change across such a border does alter the hash. The order of the pixels
    // plays no part, so unlike rows with similar means share a hash.
    const std::uint64_t mean_r = (sum_r / hashed_width) & ~std::uint64_t{7};
    const std::uint64_t mean_g = (sum_g / hashed_width) & ~std::uint64_t{7};
    const std::uint64_t mean_b = (sum_b / hashed_width) & ~std::uint64_t{7};
    return mean_r * 73856093ULL + mean_g * 19349663ULL + mean_b * 83492791ULL;
}

RowHashes exact_row_hashes(std::span<const std::uint8_t> buffer, std::uint32_t width, std::uint32_t hashed_width,
                           std::size_t rows)
{
    return hash_rows(
        buffer, width, hashed_width, rows,
        [](const std::uint8_t* row, std::size_t stride, std::uint32_t hashed, std::size_t count, std::uint64_t* out) {
            constexpr std::size_t kTogether = 4;
            std::size_t r = 0;
            // Ten rows make two groups of four, and the last two are hashed singly.
            for (; r + kTogether <= count; r += kTogether)
                exact_hashes_together<kTogether>(row + r * stride, stride, hashed, out + r);
            for (; r < count; ++r)
                out[r] = exact_row_hash(row + r * stride, hashed);
        });
}

RowHashes coarse_row_hashes(std::span<const std::uint8_t> buffer, std::uint32_t width, std::uint32_t hashed_width,
                            std::size_t rows)
{
    return hash_rows(
        buffer, width, hashed_width, rows,
        [](const std::uint8_t* row, std::size_t stride, std::uint32_t hashed, std::size_t count, std::uint64_t* out) {
            for (std::size_t r = 0; r < count; ++r)
                out[r] = coarse_row_hash(row + r * stride, hashed);
        });
}

std::vector<std::uint32_t> row_block_profile(std::span<const std::uint8_t> row, std::uint32_t limit)
{
    std::vector<std::uint32_t> profile(std::min<std::size_t>(row.size() / 32, limit));
    profile_into(row.data(), profile.size(), profile.data());
    return profile;
}

namespace {

// Profiles the rows whose start pointers are given into out's slots, across the pool.
void profile_rows(const std::vector<const std::uint8_t*>& rows, const std::vector<std::size_t>& slots, RowProfiles& out)
{
    // The slots are distinct, so no two ranges write to the same place.
    parallel_for(rows.size(), kRowGrain, [&](std::size_t first, std::size_t end) {
        for (std::size_t k = first; k < end; ++k)
            profile_into(rows[k], out.blocks, out.values.data() + slots[k] * out.blocks);
    });
}

bool wanted(const ProfiledRowList* only, std::size_t row, std::size_t& next)
{
    if (only == nullptr)
        return true;
    // The cursor next belongs to the caller and only moves forward, so a whole scan passes over
    // the list once. That needs both the list and the rows asked for to ascend: with the list 3,
    // 7, asking for row 4 moves past 3 for good. A repeated entry is skipped at the next row.
    while (next < only->size() && (*only)[next] < row)
        ++next;
    return next < only->size() && (*only)[next] == row;
}

} // namespace

RowProfiles frame_row_profiles(std::span<const std::uint8_t> buffer, std::size_t stride, std::size_t first,
                               std::size_t last, std::uint32_t limit, const ProfiledRowList* only)
{
    RowProfiles out;
    if (last <= first)
        return out;
    if (last * stride > buffer.size())
        throw std::logic_error("profiled rows outside the frame");
    out.blocks = std::min<std::size_t>(stride / 32, limit);
    out.rows = last - first;
    // Resizing fills the values with 0, which is what unlisted rows keep. They still take up a
    // slot, so row(r - first) finds frame row r whether or not a list was given.
    out.values.resize(out.blocks * out.rows);
    std::vector<const std::uint8_t*> rows;
    std::vector<std::size_t> slots;
    std::size_t next = 0;
    for (std::size_t r = first; r < last; ++r)
        if (wanted(only, r, next)) {
            rows.push_back(buffer.data() + r * stride);
            slots.push_back(r - first);
        }
    profile_rows(rows, slots, out);
    return out;
}

RowProfiles image_row_profiles(std::span<const std::vector<std::uint8_t>> strips, std::size_t stride, std::size_t lo,
                               std::size_t hi, std::uint32_t limit, const ProfiledRowList* only)
{
    RowProfiles out;
    if (hi <= lo || stride == 0)
        return out;
    // Collect the row slices first so that the profiling itself splits evenly across the pool.
    std::vector<const std::uint8_t*> rows;
    std::vector<std::size_t> slots;
    std::size_t row = 0;
    std::size_t next = 0;
    std::size_t present = 0;
    for (const auto& strip : strips) {
        if (row >= hi)
            break;
        const std::size_t strip_rows = strip.size() / stride;
        // For strips of 100 rows and the range [150, 260), the first strip is skipped whole, the
        // second starts at its row 50 and fills slots 0 to 49, and the third gives 60 rows for
        // slots 50 to 109.
        const std::size_t skip = lo > row ? std::min(lo - row, strip_rows) : 0;
        for (std::size_t r = skip; r < strip_rows && row + r < hi; ++r) {
            if (wanted(only, row + r, next)) {
                rows.push_back(strip.data() + r * stride);
                slots.push_back(present);
            }
            // Unlisted rows are counted too, so a slot is the image row less lo.
            ++present;
        }
        row += strip_rows;
    }
    out.blocks = std::min<std::size_t>(stride / 32, limit);
    // Takes the rows actually found: a range that runs past the end of the image gives a shorter
    // result, whereas frame_row_profiles throws.
    out.rows = present;
    out.values.resize(out.blocks * out.rows);
    profile_rows(rows, slots, out);
    return out;
}

} // namespace velqa::longstitch
