#include "image_codec.hpp"

#include "engine_parallel.hpp"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace velqa::gif_engine {

namespace {

struct HandleRelease {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, HandleRelease>;

std::string cause(void* handle)
{
    const char* text = tjGetErrorStr2(handle);
    return text != nullptr ? text : "unknown error";
}

double lanczos3(double x)
{
    x = std::abs(x);
    if (x < 1e-12)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// For every target position, the first source index and the normalised weights of its window.
struct Taps {
    std::vector<std::uint32_t> first;
    std::vector<float> weights; // `span` per target position
    std::size_t span = 0;
};

Taps taps_for(std::uint32_t source, std::uint32_t target)
{
    const double scale = static_cast<double>(source) / target;
    const double stretch = std::max(scale, 1.0);
    const double support = 3.0 * stretch;
    Taps taps;
    taps.span = static_cast<std::size_t>(std::ceil(support)) * 2 + 1;
    taps.first.resize(target);
    taps.weights.assign(taps.span * target, 0.0f);
    for (std::uint32_t t = 0; t < target; ++t) {
        const double centre = (t + 0.5) * scale;
        const auto lo = static_cast<std::int64_t>(std::max(0.0, std::floor(centre - support)));
        const auto hi = static_cast<std::int64_t>(std::min<double>(source, std::ceil(centre + support)));
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(hi - lo), taps.span);
        float* row = &taps.weights[t * taps.span];
        double sum = 0.0;
        for (std::size_t k = 0; k < count; ++k) {
            const double w = lanczos3((lo + static_cast<std::int64_t>(k) + 0.5 - centre) / stretch);
            row[k] = static_cast<float>(w);
            sum += w;
        }
        if (sum != 0.0)
            for (std::size_t k = 0; k < count; ++k)
                row[k] = static_cast<float>(row[k] / sum);
        taps.first[t] = static_cast<std::uint32_t>(lo);
    }
    return taps;
}

// The taps of one direction, kept while the sizes stay (playback resizes every frame alike).
const Taps& cached_taps(std::uint32_t source, std::uint32_t target, int direction)
{
    struct Slot {
        std::uint32_t source = 0, target = 0;
        Taps taps;
    };
    thread_local Slot slots[2];
    Slot& slot = slots[direction];
    if (slot.source != source || slot.target != target || slot.taps.first.empty())
        slot = Slot{source, target, taps_for(source, target)};
    return slot.taps;
}

// The scale of libjpeg's DCT decode for a stored size and a size to fit: 1/1 unless the fit is
// at most half of the stored size, else the smallest eighth whose result still covers it.
tjscalingfactor decode_scale(int width, int height, std::uint32_t fit_width, std::uint32_t fit_height)
{
    tjscalingfactor best{1, 1};
    if (fit_width == 0 || fit_height == 0 || fit_width * 2 > std::uint32_t(width) ||
        fit_height * 2 > std::uint32_t(height))
        return best;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; factors != nullptr && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num >= f.denom || f.num * best.denom >= best.num * f.denom)
            continue;
        if (std::uint32_t(TJSCALED(width, f)) >= fit_width && std::uint32_t(TJSCALED(height, f)) >= fit_height)
            best = f;
    }
    return best;
}

constexpr std::size_t kResizeRowGrain = 16;

// One target pixel of the row pass: its three channels summed side by side in one vector, tap
// after tap in the order a channel at a time takes, without fused multiply-adds, so the sums are
// the floats of the plain filter.
[[gnu::always_inline]] inline void filter_pixel(const float* line, const Taps& across, std::uint32_t width,
                                                std::uint32_t t, float* dst)
{
    const float* w = &across.weights[t * across.span];
    const std::uint32_t first = across.first[t];
    const std::size_t count = std::min<std::size_t>(across.span, width - first);
    const float* p = &line[std::size_t{first} * 3];
#if defined(__SSE2__)
    __m128 sum = _mm_setzero_ps();
    for (std::size_t k = 0; k < count; ++k)
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w[k]), _mm_loadu_ps(p + k * 3)));
    alignas(16) float rgb[4];
    _mm_store_ps(rgb, sum);
    dst[t * 3] = rgb[0], dst[t * 3 + 1] = rgb[1], dst[t * 3 + 2] = rgb[2];
#else
    float r = 0, g = 0, b = 0;
    for (std::size_t k = 0; k < count; ++k)
        r += w[k] * p[k * 3], g += w[k] * p[k * 3 + 1], b += w[k] * p[k * 3 + 2];
    dst[t * 3] = r, dst[t * 3 + 1] = g, dst[t * 3 + 2] = b;
#endif
}

void filter_pixels_baseline(const float* line, const Taps& across, std::uint32_t width, float* dst,
                            std::uint32_t target_width)
{
    for (std::uint32_t t = 0; t < target_width; ++t)
        filter_pixel(line, across, width, t, dst);
}

#if defined(__x86_64__) || defined(__i386__)
// Two target pixels to a register where their windows hold as many taps (everywhere but at the
// edges); each lane still sums its taps in order.
[[gnu::target("avx2")]] void filter_pixels_avx2(const float* line, const Taps& across, std::uint32_t width, float* dst,
                                                std::uint32_t target_width)
{
    std::uint32_t t = 0;
    // The upper half's store runs into the next pixel's red, so the pair before the last stops.
    for (; t + 2 < target_width; t += 2) {
        const std::uint32_t first0 = across.first[t], first1 = across.first[t + 1];
        const std::size_t count = std::min<std::size_t>(across.span, width - first0);
        if (count != std::min<std::size_t>(across.span, width - first1)) {
            filter_pixel(line, across, width, t, dst);
            filter_pixel(line, across, width, t + 1, dst);
            continue;
        }
        const float* w0 = &across.weights[t * across.span];
        const float* w1 = w0 + across.span;
        const float* p0 = &line[std::size_t{first0} * 3];
        const float* p1 = &line[std::size_t{first1} * 3];
        __m256 sum = _mm256_setzero_ps();
        for (std::size_t k = 0; k < count; ++k) {
            const __m256 weight = _mm256_set_m128(_mm_set1_ps(w1[k]), _mm_set1_ps(w0[k]));
            sum = _mm256_add_ps(sum, _mm256_mul_ps(weight, _mm256_loadu2_m128(p1 + k * 3, p0 + k * 3)));
        }
        _mm_storeu_ps(dst + t * 3, _mm256_castps256_ps128(sum));
        _mm_storeu_ps(dst + t * 3 + 3, _mm256_extractf128_ps(sum, 1));
    }
    for (; t < target_width; ++t)
        filter_pixel(line, across, width, t, dst);
}
#endif

// One row's horizontal pass: target_width RGB floats from width RGB bytes. `line` holds the row
// as floats with one spare, so the vector of the last pixel stays inside it.
using PixelKernel = void (*)(const float*, const Taps&, std::uint32_t, float*, std::uint32_t);
using ColumnKernel = void (*)(const float*, std::size_t, const float*, std::size_t, std::uint8_t*);

void filter_row(const std::uint8_t* src, std::uint32_t width, const Taps& across, float* dst,
                std::uint32_t target_width, std::vector<float>& line, PixelKernel pixels)
{
    const std::size_t values = std::size_t{width} * 3;
    line.resize(values + 1);
    for (std::size_t i = 0; i < values; ++i)
        line[i] = src[i];
    line[values] = 0.0f;
    pixels(line.data(), across, width, dst, target_width);
}

std::uint8_t to_byte(float value)
{
    // Round half up: the same as lround on [0, 255], and free of a library call per byte. Written
    // as min and max (the clamp of any finite value) so that a block of them becomes vector code.
    return static_cast<std::uint8_t>(static_cast<int>(std::min(std::max(value, 0.0f), 255.0f) + 0.5f));
}

// One target row of the column pass: the first `values` of `count` rows of `stride` floats from
// `rows` weighted and rounded into bytes. A block of values stays in registers while the taps go by, each value
// taking them in order without fused multiply-adds, so the AVX2 build and the baseline one give
// the same bytes.
[[gnu::always_inline]] inline void filter_columns(const float* rows, std::size_t stride, const float* weights,
                                                  std::size_t count, std::uint8_t* dst, std::size_t values)
{
    constexpr std::size_t kBlock = 32;
    std::size_t i = 0;
    for (; i + kBlock <= values; i += kBlock) {
        float sum[kBlock] = {};
        for (std::size_t k = 0; k < count; ++k) {
            const float* row = rows + k * stride + i;
            const float weight = weights[k];
            for (std::size_t j = 0; j < kBlock; ++j)
                sum[j] += weight * row[j];
        }
        for (std::size_t j = 0; j < kBlock; ++j)
            dst[i + j] = to_byte(sum[j]);
    }
    for (; i < values; ++i) {
        float sum = 0.0f;
        for (std::size_t k = 0; k < count; ++k)
            sum += weights[k] * rows[k * stride + i];
        dst[i] = to_byte(sum);
    }
}

void filter_columns_baseline(const float* rows, std::size_t stride, const float* weights, std::size_t count,
                             std::uint8_t* dst)
{
    filter_columns(rows, stride, weights, count, dst, stride);
}

#if defined(__x86_64__) || defined(__i386__)
// The same sums eight values to a register, and the rounding into bytes in vectors too.
[[gnu::target("avx2")]] void filter_columns_avx2(const float* rows, std::size_t stride, const float* weights,
                                                 std::size_t count, std::uint8_t* dst)
{
    constexpr std::size_t kBlock = 32;
    const __m256 low = _mm256_setzero_ps(), high = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const std::size_t blocks = stride / kBlock * kBlock;
    for (std::size_t i = 0; i < blocks; i += kBlock) {
        __m256 sum[4] = {low, low, low, low};
        for (std::size_t k = 0; k < count; ++k) {
            const float* row = rows + k * stride + i;
            const __m256 weight = _mm256_set1_ps(weights[k]);
            for (int j = 0; j < 4; ++j)
                sum[j] = _mm256_add_ps(sum[j], _mm256_mul_ps(weight, _mm256_loadu_ps(row + j * 8)));
        }
        __m256i whole[4];
        for (int j = 0; j < 4; ++j)
            whole[j] = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_min_ps(_mm256_max_ps(sum[j], low), high), half));
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packs_epi32(whole[0], whole[1]), _mm256_packs_epi32(whole[2], whole[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_permutevar8x32_epi32(bytes, order));
    }
    filter_columns(rows + blocks, stride, weights, count, dst + blocks, stride - blocks);
}
#endif

bool avx2_present()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool present = __builtin_cpu_supports("avx2");
    return present;
#else
    return false;
#endif
}

} // namespace

Outcome<std::vector<std::uint8_t>> encode_bgra_jpeg(const std::uint8_t* bgra, std::uint32_t width, std::uint32_t height,
                                                    int quality)
{
    // One compressor and one output buffer per thread, kept between frames: making a handle and
    // growing the output buffer for every frame cost more than the compression itself.
    struct Compressor {
        TjHandle handle{tjInitCompress()};
        unsigned char* buffer = nullptr;
        unsigned long capacity = 0;
        ~Compressor() { tjFree(buffer); }
    };
    thread_local Compressor compressor;
    if (!compressor.handle)
        return Failure{"jpeg encode: " + cause(nullptr)};
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return Failure{"jpeg encode: invalid image size " + std::to_string(width) + "x" + std::to_string(height)};
    const int q = std::clamp(quality, 1, 100);
    const int subsampling = q >= 90 ? TJSAMP_444 : TJSAMP_420;
    const unsigned long bound = tjBufSize(static_cast<int>(width), static_cast<int>(height), subsampling);
    if (bound > compressor.capacity) {
        tjFree(compressor.buffer);
        compressor.capacity = 0;
        compressor.buffer = tjAlloc(static_cast<int>(bound));
        if (compressor.buffer == nullptr)
            return Failure{"jpeg encode: out of memory for " + std::to_string(bound) + " bytes"};
        compressor.capacity = bound;
    }
    unsigned char* out = compressor.buffer;
    unsigned long size = compressor.capacity;
    // The frames arrive as the grab left them (BGRA): the compressor reads that layout itself.
    if (tjCompress2(compressor.handle.get(), bgra, static_cast<int>(width), 0, static_cast<int>(height), TJPF_BGRX,
                    &out, &size, subsampling, q, TJFLAG_NOREALLOC) != 0)
        return Failure{"jpeg encode: " + cause(compressor.handle.get())};
    return std::vector<std::uint8_t>(out, out + size);
}

Outcome<RgbImage> decode_stored_jpeg(const std::vector<std::uint8_t>& bytes, std::uint32_t fit_width,
                                     std::uint32_t fit_height, std::optional<ImageSize> stored)
{
    // One decompressor per thread, kept between frames like the compressor.
    thread_local TjHandle handle(tjInitDecompress());
    if (!handle)
        return Failure{"jpeg format: " + cause(nullptr)};
    int width = 0, height = 0, subsampling = 0, colours = 0;
    if (bytes.empty())
        return Failure{"jpeg format: no data"};
    if (tjDecompressHeader3(handle.get(), bytes.data(), bytes.size(), &width, &height, &subsampling, &colours) != 0) {
        // A header that fails leaves the decompressor inside the broken stream, and the next
        // frame's header would fail on this thread too: the handle is made anew.
        Failure failure{"jpeg format: " + cause(handle.get())};
        handle.reset(tjInitDecompress());
        return failure;
    }
    if (stored && (std::uint32_t(width) != stored->width || std::uint32_t(height) != stored->height))
        return Failure{"jpeg format: a frame of " + std::to_string(width) + "x" + std::to_string(height) +
                       " in a recording of " + std::to_string(stored->width) + "x" + std::to_string(stored->height)};
    const tjscalingfactor scale = decode_scale(width, height, fit_width, fit_height);
    width = TJSCALED(width, scale);
    height = TJSCALED(height, scale);
    RgbImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
    image.pixels.resize(std::size_t{image.width} * image.height * 3);
    if (tjDecompress2(handle.get(), bytes.data(), bytes.size(), image.pixels.data(), width, 0, height, TJPF_RGB, 0) !=
            0 &&
        tjGetErrorCode(handle.get()) == TJERR_FATAL) {
        Failure failure{"jpeg decode: " + cause(handle.get())};
        handle.reset(tjInitDecompress());
        return failure;
    }
    return image;
}

Outcome<RgbImage> resize_rgb(const std::uint8_t* pixels, std::size_t length, std::uint32_t width, std::uint32_t height,
                             std::uint32_t target_width, std::uint32_t target_height, ResizeKernels kernels)
{
    const bool wide_vectors = kernels == ResizeKernels::fastest && avx2_present();
#if defined(__x86_64__) || defined(__i386__)
    const PixelKernel row_kernel = wide_vectors ? filter_pixels_avx2 : filter_pixels_baseline;
    const ColumnKernel column = wide_vectors ? filter_columns_avx2 : filter_columns_baseline;
#else
    const PixelKernel row_kernel = filter_pixels_baseline;
    const ColumnKernel column = filter_columns_baseline;
#endif
    const std::size_t needed = std::size_t{width} * height * 3;
    if (length < needed)
        return Failure{"src image: buffer of " + std::to_string(length) + " bytes is shorter than " +
                       std::to_string(needed)};
    if (width == target_width && height == target_height)
        return RgbImage{width, height, std::vector<std::uint8_t>(pixels, pixels + needed)};
    if (width == 0 || height == 0 || target_width == 0 || target_height == 0)
        return Failure{"resize: zero-sized image"};

    // Rows first into floats, then columns into bytes; each pass row by row on the pool.
    const Taps& across = cached_taps(width, target_width, 0);
    // Every value is written by the row pass: no zero fill of a buffer this large.
    const std::unique_ptr<float[]> wide(new float[std::size_t{target_width} * height * 3]);
    engine::parallel_for(height, kResizeRowGrain, [&](std::size_t first_row, std::size_t end_row) {
        std::vector<float> line;
        for (std::size_t y = first_row; y < end_row; ++y)
            filter_row(pixels + y * width * 3, width, across, &wide[y * target_width * 3], target_width, line,
                       row_kernel);
    });
    const Taps& down = cached_taps(height, target_height, 1);
    RgbImage out{target_width, target_height, std::vector<std::uint8_t>(std::size_t{target_width} * target_height * 3)};
    const std::size_t stride = std::size_t{target_width} * 3;
    engine::parallel_for(target_height, kResizeRowGrain, [&](std::size_t first_row, std::size_t end_row) {
        for (std::size_t t = first_row; t < end_row; ++t) {
            const std::uint32_t first = down.first[t];
            column(&wide[first * stride], stride, &down.weights[t * down.span],
                   std::min<std::size_t>(down.span, height - first), &out.pixels[t * stride]);
        }
    });
    return out;
}

} // namespace velqa::gif_engine
