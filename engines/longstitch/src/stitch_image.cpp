/*
 * Grows and trims the long image at either end. Pixels live in strips of whole rows, and each edit
 * applies the same row count to the strips, exact_ and coarse_, so that row i means the same row
 * in all three. The methods that edit raise generation_ on entry, even when no row then changes,
 * so profiles kept under an older count are read again rather than trusted. Pixels are held as R,
 * G, B, 255 and turned back to B, G, R only on export.
 */
#include "stitch_image.hpp"

#include "engine_parallel.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace velqa::longstitch {

using engine::parallel_for;

namespace {

constexpr std::size_t kPixelGrain = 16384;
static_assert(std::endian::native == std::endian::little, "pixel words are read little-endian");

template <class Vector> void prepend(Vector& into, const Vector& from, std::size_t count)
{
    into.insert(into.begin(), from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count));
}

} // namespace

namespace {

// Works on pixel indices, not bytes. Bytes 1, 2, 3, 4 load as 0x04030201, become 0xff010203 and
// are stored as 3, 2, 1, 255. The same swap serves both directions.
void convert_range(const std::uint8_t* in, std::uint8_t* out, std::size_t first, std::size_t end)
{
    for (std::size_t px = first; px < end; ++px) {
        std::uint32_t v;
        // memcpy keeps the word access valid for a buffer of any alignment.
        std::memcpy(&v, in + px * 4, 4);
        // Little-endian words: byte 0 in the low bits. Bytes 0 and 2 trade places, byte 3 is 255.
        const std::uint32_t swapped = ((v & 0xffu) << 16) | (v & 0xff00u) | ((v >> 16) & 0xffu) | 0xff000000u;
        std::memcpy(out + px * 4, &swapped, 4);
    }
}

} // namespace

void convert_pixels(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes)
{
    // Each call writes just the pixels of its own range, so ranges that do not overlap need no
    // lock.
    parallel_for(bytes / 4, kPixelGrain,
                 [&](std::size_t first, std::size_t end) { convert_range(in, out, first, end); });
}

void StitchImage::clear()
{
    ++generation_;
    strips_ = {};
    exact_ = {};
    coarse_ = {};
}

void StitchImage::assign(const FrameRows& frame)
{
    ++generation_;
    clear();
    strips_.emplace_back(frame.pixels.begin(), frame.pixels.end());
    exact_ = frame.exact;
    coarse_ = frame.coarse;
}

// Keeps the first `rows` rows. With strips of 100 and 50 rows and rows = 120, the first stays
// whole and the second is cut to 20; strips from index on are dropped.
void StitchImage::truncate(std::size_t rows)
{
    ++generation_;
    if (rows >= height())
        return;
    std::size_t kept = 0;
    std::size_t index = 0;
    for (; index < strips_.size() && kept < rows; ++index) {
        const std::size_t strip_rows = strips_[index].size() / stride_;
        if (kept + strip_rows > rows)
            strips_[index].resize((rows - kept) * stride_);
        kept += std::min(strip_rows, rows - kept);
    }
    strips_.erase(strips_.begin() + static_cast<std::ptrdiff_t>(index), strips_.end());
    exact_.resize(rows);
    coarse_.resize(rows);
}

// A `rows` beyond the height cuts nothing, so the new rows then follow the last one without a gap.
// With `from` at or past the frame's end, only the cut takes effect.
void StitchImage::append_from(std::size_t rows, const FrameRows& frame, std::size_t from)
{
    ++generation_;
    truncate(rows);
    const std::size_t frame_rows = frame.coarse.size();
    if (from >= frame_rows)
        return;
    const auto first = frame.pixels.begin() + static_cast<std::ptrdiff_t>(from * stride_);
    strips_.emplace_back(first, frame.pixels.end());
    exact_.insert(exact_.end(), frame.exact.begin() + static_cast<std::ptrdiff_t>(from), frame.exact.end());
    coarse_.insert(coarse_.end(), frame.coarse.begin() + static_cast<std::ptrdiff_t>(from), frame.coarse.end());
}

void StitchImage::remove_top(std::size_t rows)
{
    ++generation_;
    rows = std::min(rows, height());
    if (rows == 0)
        return;
    std::size_t dropped = 0;
    std::size_t index = 0;
    // Whole strips go first, then the rest is cut from the new front strip: with strips of 100 and
    // 50 rows and rows = 120, one strip is dropped and 20 rows leave the next.
    while (index < strips_.size() && dropped + strips_[index].size() / stride_ <= rows)
        dropped += strips_[index++].size() / stride_;
    strips_.erase(strips_.begin(), strips_.begin() + static_cast<std::ptrdiff_t>(index));
    if (dropped < rows && !strips_.empty()) {
        std::vector<std::uint8_t>& strip = strips_.front();
        strip.erase(strip.begin(), strip.begin() + static_cast<std::ptrdiff_t>((rows - dropped) * stride_));
    }
    exact_.erase(exact_.begin(), exact_.begin() + static_cast<std::ptrdiff_t>(rows));
    coarse_.erase(coarse_.begin(), coarse_.begin() + static_cast<std::ptrdiff_t>(rows));
}

// The caller keeps `rows` within the frame's height, as the copies below do not check it.
void StitchImage::insert_top(const FrameRows& frame, std::size_t rows)
{
    ++generation_;
    if (rows == 0)
        return;
    strips_.insert(strips_.begin(),
                   std::vector<std::uint8_t>(frame.pixels.begin(),
                                             frame.pixels.begin() + static_cast<std::ptrdiff_t>(rows * stride_)));
    prepend(exact_, frame.exact, rows);
    prepend(coarse_, frame.coarse, rows);
}

void StitchImage::export_bgra(std::uint8_t* out) const
{
    // One pass at memory speed: the conversion is bound by memory bandwidth, not by arithmetic,
    // so more threads only add waiting on a busy machine.
    for (const auto& strip : strips_) {
        convert_range(strip.data(), out, 0, strip.size() / 4);
        out += strip.size();
    }
}

} // namespace velqa::longstitch
