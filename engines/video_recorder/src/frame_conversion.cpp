/*
 * Converts a BGRA picture to NV12 two rows at a time: each row yields its own luma, and the pair
 * yields one half-resolution row of interleaved U and V. Sizes and buffers are checked once before
 * the first write, because the row loops index raw pointers unchecked.
 */
#include "frame_conversion.h"

#include <stdexcept>

namespace velqa::video_recorder {
namespace {

// The usual 8-bit fixed-point form of the BT.601 studio-swing matrix (weights scaled by 256).
inline std::uint8_t luma(int b, int g, int r)
{
    // The weights sum to 220, so white gives (220 * 255 + 128) >> 8 = 219, plus 16 is 235; no
    // clamp is needed.
    return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

inline std::uint8_t chroma_u(int b, int g, int r)
{
    // The weights sum to zero, so grey gives 128. Negative sums shift downwards: full yellow gives
    // -28432 >> 8 = -112, hence 16.
    return static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
}

inline std::uint8_t chroma_v(int b, int g, int r)
{
    return static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

// Luma of one row, and chroma of one pair of rows, as separate plain loops over contiguous
// pixels: the compiler turns each into vector code, which the fused per-block loop defeated.
void convert_luma_row(const std::uint8_t* pixels, std::uint32_t width, std::uint8_t* y)
{
    for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = pixels + std::size_t{x} * 4;
        y[x] = luma(p[0], p[1], p[2]);
    }
}

void convert_chroma_rows(const std::uint8_t* top, const std::uint8_t* bottom, std::uint32_t width, std::uint8_t* uv)
{
    for (std::uint32_t x = 0; x < width / 2; ++x) {
        const std::uint8_t* a = top + std::size_t{x} * 8;
        const std::uint8_t* b = bottom + std::size_t{x} * 8;
        // Adding 2 rounds to nearest: 10, 11, 11, 11 sum to 43 and give 11, not 10.
        const int blue = (a[0] + a[4] + b[0] + b[4] + 2) >> 2;
        const int green = (a[1] + a[5] + b[1] + b[5] + 2) >> 2;
        const int red = (a[2] + a[6] + b[2] + b[6] + 2) >> 2;
        uv[std::size_t{x} * 2] = chroma_u(blue, green, red);
        uv[std::size_t{x} * 2 + 1] = chroma_v(blue, green, red);
    }
}

} // namespace

void bgra_to_nv12(std::span<const std::uint8_t> bgra, std::size_t stride, std::uint32_t width, std::uint32_t height,
                  std::span<std::uint8_t> nv12)
{
    const std::size_t pixels = std::size_t{width} * height;
    // Zero height must be rejected before height - 1 is computed, which would wrap. The last row
    // needs only its pixels, not a full stride.
    if (width == 0 || height == 0 || width % 2 != 0 || height % 2 != 0 || stride < std::size_t{width} * 4 ||
        bgra.size() < stride * (height - 1) + std::size_t{width} * 4 || nv12.size() < pixels * 3 / 2)
        throw std::invalid_argument("frame conversion needs even sizes and whole buffers");
    std::uint8_t* y_plane = nv12.data();
    std::uint8_t* uv_plane = nv12.data() + pixels;
    for (std::uint32_t row = 0; row < height; row += 2) {
        const std::uint8_t* top = bgra.data() + stride * row;
        convert_luma_row(top, width, y_plane + std::size_t{width} * row);
        convert_luma_row(top + stride, width, y_plane + std::size_t{width} * (row + 1));
        convert_chroma_rows(top, top + stride, width, uv_plane + std::size_t{width} * (row / 2));
    }
}

} // namespace velqa::video_recorder
