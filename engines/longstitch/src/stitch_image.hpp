// The long image of a session: strips of whole rows (R, G, B, 255) kept in step with the exact
// and coarse hash of every row. A step copies only the frame rows it adds.
#pragma once

#include "row_hashing.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

namespace velqa::longstitch {

// Leaves new bytes unset: a frame buffer is written whole right after it is made, so zeroing it
// first would be a second pass over every byte.
template <class T> struct UnsetAllocator : std::allocator<T> {
    template <class U> struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U> UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using PixelBuffer = std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>>;

// A converted frame with its two hash vectors.
struct FrameRows {
    PixelBuffer pixels;
    RowHashes exact;
    RowHashes coarse;
};

class StitchImage {
  public:
    explicit StitchImage(std::size_t stride) : stride_(stride) {}

    std::size_t height() const { return coarse_.size(); }
    std::size_t stride() const { return stride_; }
    const RowHashes& exact_hashes() const { return exact_; }
    const RowHashes& coarse_hashes() const { return coarse_; }
    const RowHashes& hashes(HashMethod method) const { return method == HashMethod::Coarse ? coarse_ : exact_; }
    std::span<const std::vector<std::uint8_t>> strips() const { return strips_; }
    // Counts the calls that may have changed the rows, so that what a search read from them can be
    // kept for as long as the count stays.
    std::uint64_t generation() const { return generation_; }

    void clear();
    // The whole frame becomes the image.
    void assign(const FrameRows& frame);
    void truncate(std::size_t rows);
    // Truncates to `rows`, then appends frame rows from `from` on.
    void append_from(std::size_t rows, const FrameRows& frame, std::size_t from);
    void remove_top(std::size_t rows);
    // Puts frame rows [0, rows) in front of the image.
    void insert_top(const FrameRows& frame, std::size_t rows);

    // Writes every row as B, G, R, A into out (exactly height x stride bytes).
    void export_bgra(std::uint8_t* out) const;

  private:
    std::size_t stride_;
    std::vector<std::vector<std::uint8_t>> strips_;
    RowHashes exact_;
    RowHashes coarse_;
    std::uint64_t generation_ = 0;
};

// Swaps bytes 0 and 2 of every pixel and forces byte 3 to 255 (BGRA <-> RGBA), across the pool.
void convert_pixels(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes);

} // namespace velqa::longstitch
