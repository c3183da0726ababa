// The pixel steps every reader of stored frames shares: JPEG in and out through libjpeg-turbo,
// and the Lanczos-3 resize. Failures are texts, never exceptions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velqa::gif_engine {

struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels; // width x height x 3, rows packed
};

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct Failure {
    std::string text;
};

template <class T> using Outcome = std::variant<T, Failure>;

// Baseline JPEG of packed BGRA (alpha ignored); quality clamped to 1..100, 4:4:4 from 90 up,
// else 4:2:0.
Outcome<std::vector<std::uint8_t>> encode_bgra_jpeg(const std::uint8_t* bgra, std::uint32_t width, std::uint32_t height,
                                                    int quality);

// "jpeg format: " when the bytes are not a readable JPEG, "jpeg decode: " when decoding fails.
// With a size to fit (both non-zero) no more than half the stored size, the DCT itself scales
// down to the smallest of libjpeg's eighths that still covers it, which a resize then finishes:
// far less to decode and to filter, and the resize never enlarges. With a `stored` size, bytes
// whose header says another size are refused as "jpeg format: " before anything is decoded.
Outcome<RgbImage> decode_stored_jpeg(const std::vector<std::uint8_t>& bytes, std::uint32_t fit_width = 0,
                                     std::uint32_t fit_height = 0, std::optional<ImageSize> stored = std::nullopt);

// The vector code a resize runs: the widest this processor has, or the baseline build that every
// processor runs (both give the same bytes; the tests compare them).
enum class ResizeKernels { fastest, baseline };

// Separable Lanczos-3 convolution (support widened by the reduction factor when shrinking). Rows
// are filtered on the engines' pool; the filter taps of the last sizes are kept per thread.
Outcome<RgbImage> resize_rgb(const std::uint8_t* pixels, std::size_t length, std::uint32_t width, std::uint32_t height,
                             std::uint32_t target_width, std::uint32_t target_height,
                             ResizeKernels kernels = ResizeKernels::fastest);

} // namespace velqa::gif_engine
