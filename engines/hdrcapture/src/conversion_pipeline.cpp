#include "conversion_pipeline.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include <immintrin.h>

namespace velqa::hdr {
namespace shader {

Uv unrotate_uv(Uv uv, float steps)
{
    if (steps < 0.5f) {
        return uv;
    }
    if (steps < 1.5f) {
        return {uv.v, 1.0f - uv.u};
    }
    if (steps < 2.5f) {
        return {1.0f - uv.u, 1.0f - uv.v};
    }
    return {1.0f - uv.v, uv.u};
}

float linear_to_srgb(float v)
{
    const float encoded = v <= 0.0031308f ? v * 12.92f
                                          : 1.055f * std::pow(std::max(v, 0.0f), 1.0f / 2.4f) - 0.055f;
    return std::clamp(encoded, 0.0f, 1.0f);
}

float effective_white(float white) { return (std::isfinite(white) && white > 0.0f) ? white : 1.0f; }

std::uint8_t unorm8(float v)
{
    if (!(v > 0.0f)) {
        return 0;
    }
    if (v >= 1.0f) {
        return 255;
    }
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

namespace {

std::uint8_t encode_direct(float linear) { return unorm8(linear_to_srgb(linear)); }

// thresholds[k] is the smallest linear value whose encoded byte exceeds k; the encoding is
// monotonic, so a search over these gives exactly the byte of the direct evaluation.
struct SrgbThresholds {
    std::array<float, 255> at{};
    SrgbThresholds()
    {
        const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
        for (int k = 0; k < 255; ++k) {
            std::uint32_t lo = 0;
            std::uint32_t hi = one;
            while (lo < hi) {
                const std::uint32_t mid = lo + (hi - lo) / 2;
                if (encode_direct(std::bit_cast<float>(mid)) > k) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            at[static_cast<std::size_t>(k)] = std::bit_cast<float>(lo);
        }
    }
};

const SrgbThresholds& thresholds()
{
    static const SrgbThresholds table;
    return table;
}

// The byte at the start of every bucket of floats sharing their top 16 bits (all of 0..1 in
// 16257 buckets); inside a bucket the byte rises at most a step or two, found from the thresholds.
struct SrgbBuckets {
    static constexpr std::uint32_t kCount = (0x3F800000u >> 16) + 1;
    std::vector<std::uint8_t> start = std::vector<std::uint8_t>(kCount);
    bool single_step = true;  // no bucket spans more than one byte change
    SrgbBuckets()
    {
        for (std::uint32_t i = 0; i < kCount; ++i) {
            start[i] = encode_direct(std::bit_cast<float>(i << 16));
        }
        for (std::uint32_t i = 0; i + 1 < kCount; ++i) {
            const std::uint8_t last = encode_direct(std::bit_cast<float>(((i + 1) << 16) - 1));
            single_step = single_step && last <= start[i] + 1;
        }
    }
};

// Exactly encode_direct, from the two tables.
[[gnu::always_inline]] inline std::uint8_t encode_from_tables(float linear, const std::uint8_t* start,
                                                              const float* thresholds, bool single_step)
{
    if (!(linear > 0.0f)) {
        return 0;
    }
    if (linear >= 1.0f) {
        return 255;
    }
    std::uint32_t byte = start[std::bit_cast<std::uint32_t>(linear) >> 16];
    if (single_step) {
        return static_cast<std::uint8_t>(byte + (byte < 255 && linear >= thresholds[byte]));
    }
    while (byte < 255 && linear >= thresholds[byte]) {
        ++byte;
    }
    return static_cast<std::uint8_t>(byte);
}

const SrgbBuckets& buckets()
{
    static const SrgbBuckets table;
    return table;
}

struct HalfTable {
    std::vector<float> at = std::vector<float>(65536);
    HalfTable()
    {
        for (std::uint32_t h = 0; h < 65536; ++h) {
            const std::uint32_t sign = (h & 0x8000u) << 16;
            const std::uint32_t exponent = (h >> 10) & 0x1Fu;
            const std::uint32_t mantissa = h & 0x3FFu;
            float value;
            if (exponent == 0) {
                value = std::ldexp(static_cast<float>(mantissa), -24);
            } else if (exponent == 31) {
                value = mantissa ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
            } else {
                value = std::ldexp(static_cast<float>(mantissa | 0x400u), static_cast<int>(exponent) - 25);
            }
            at[h] = sign ? -value : value;
        }
    }
};

const HalfTable& halves()
{
    static const HalfTable table;
    return table;
}

}  // namespace

std::uint8_t encode_srgb8(float linear)
{
    const SrgbBuckets& b = buckets();
    return encode_from_tables(linear, b.start.data(), thresholds().at.data(), b.single_step);
}

float half_to_float(std::uint16_t h) { return halves().at[h]; }
const float* half_table() { return halves().at.data(); }

namespace {
[[gnu::always_inline]] inline std::array<float, 3> tone_map_inline(std::array<float, 3> rgb, float w,
                                                                   const ReferenceWhiteCurve& curve)
{
    std::array<float, 3> n{};
    for (int i = 0; i < 3; ++i) {
        n[i] = std::max(rgb[i], 0.0f);
        if (w != 1.0f) {  // dividing by 1 changes nothing; skipping it keeps the result exact
            n[i] /= w;
        }
    }
    const float peak = std::max({n[0], n[1], n[2]});
    if (curve.adaptive_enabled > 0.5f) {
        const float gain = curve.gain(peak);
        for (float& c : n) {
            c = std::clamp(c * gain, 0.0f, 1.0f);
        }
    } else {
        for (float& c : n) {
            c = std::clamp(peak > 1.0f ? c / peak : c, 0.0f, 1.0f);
        }
    }
    return n;
}
}  // namespace

std::array<float, 3> tone_map_highlights(std::array<float, 3> rgb, float white, const ReferenceWhiteCurve& curve)
{
    return tone_map_inline(rgb, effective_white(white), curve);
}

}  // namespace shader

namespace {

// Runs body(first_row, end_row) over [0, rows) split across the machine's cores.
void parallel_rows(std::uint32_t rows, const std::function<void(std::uint32_t, std::uint32_t)>& body)
{
    const std::uint32_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::uint32_t parts = std::min(cores, std::max(1u, rows / 16));
    if (parts <= 1) {
        body(0, rows);
        return;
    }
    std::vector<std::jthread> workers;
    workers.reserve(parts - 1);
    const std::uint32_t step = (rows + parts - 1) / parts;
    for (std::uint32_t p = 1; p < parts; ++p) {
        const std::uint32_t first = std::min(rows, p * step);
        const std::uint32_t end = std::min(rows, first + step);
        workers.emplace_back([&body, first, end] { body(first, end); });
    }
    body(0, std::min(rows, step));
}

std::uint32_t ceil_div(std::uint32_t a, std::uint32_t b) { return a / b + (a % b != 0); }

}  // namespace

ConversionPipeline::ConversionPipeline(std::uint32_t native_width, std::uint32_t native_height, int rotation_steps,
                                       float sdr_white_scale)
    : native_width_(native_width),
      native_height_(native_height),
      output_width_(rotation_steps % 2 ? native_height : native_width),
      output_height_(rotation_steps % 2 ? native_width : native_height),
      stats_width_(ceil_div(native_width, kStatsTile)),
      stats_height_(ceil_div(native_height, kStatsTile)),
      rotation_steps_(std::clamp(rotation_steps, 0, 3)),
      sdr_white_(sdr_white_scale),
      output_(static_cast<std::size_t>(output_width_) * output_height_ * 4, 0)
{
}

void ConversionPipeline::load(const SourceFrame& frame)
{
    const std::size_t bytes_per_pixel = frame.format == ContentFormat::rgba16f ? 8 : 4;
    const std::size_t row = static_cast<std::size_t>(native_width_) * bytes_per_pixel;
    // Unrotated BGRA goes straight into the output: nothing to draw for it.
    const bool shortcut = frame.format == ContentFormat::bgra8 && rotation_steps_ == 0;
    std::vector<std::uint8_t>& target = shortcut ? output_ : input_;
    target.resize(row * native_height_);
    parallel_rows(native_height_, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t y = first; y < end; ++y) {
            std::memcpy(target.data() + y * row, frame.data + y * frame.pitch, row);
        }
    });
    content_format_ = frame.format;
    rendered_with_ = 2;
}

void ConversionPipeline::render(bool adaptive)
{
    if (content_format_ == ContentFormat::none) {
        return;
    }
    const bool hdr = content_format_ == ContentFormat::rgba16f;
    const bool work = rendered_with_ == 2 || (hdr && rendered_with_ != static_cast<std::uint8_t>(adaptive));
    if (!work) {
        return;
    }
    if (content_format_ == ContentFormat::rgba8) {
        draw_8bit(true);
    } else if (content_format_ == ContentFormat::bgra8) {
        if (rotation_steps_ != 0) {
            draw_8bit(false);
        }
    } else {
        ReferenceWhiteCurve curve;  // all zero: static mapping
        adaptive_active_ = false;
        if (adaptive) {
            compute_tile_stats();
            const ToneAnalysis analysis =
                analyse(tiles_, static_cast<std::uint64_t>(native_width_) * native_height_);
            adaptive_active_ = analysis.active;
            percentile_peak_ = analysis.percentile_peak;
            if (analysis.active) {
                curve = ReferenceWhiteCurve::from_peak(analysis.percentile_peak);
            }
        }
        draw_hdr(curve);
    }
    rendered_with_ = static_cast<std::uint8_t>(adaptive);
}

std::size_t ConversionPipeline::source_index(std::uint32_t ox, std::uint32_t oy) const
{
    std::uint32_t sx = ox;
    std::uint32_t sy = oy;
    switch (rotation_steps_) {
    case 1: sx = oy; sy = output_width_ - 1 - ox; break;
    case 2: sx = native_width_ - 1 - ox; sy = native_height_ - 1 - oy; break;
    case 3: sx = native_width_ - 1 - oy; sy = ox; break;
    default: break;
    }
    return static_cast<std::size_t>(sy) * native_width_ + sx;
}

void ConversionPipeline::draw_8bit(bool swap_red_blue)
{
    ++draw_count_;
    const auto* src = reinterpret_cast<const std::uint32_t*>(input_.data());
    auto* dst = reinterpret_cast<std::uint32_t*>(output_.data());
    parallel_rows(output_height_, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t oy = first; oy < end; ++oy) {
            std::uint32_t* out = dst + static_cast<std::size_t>(oy) * output_width_;
            for (std::uint32_t ox = 0; ox < output_width_; ++ox) {
                std::uint32_t p = src[source_index(ox, oy)];
                if (swap_red_blue) {
                    p = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
                }
                out[ox] = p;
            }
        }
    });
}

namespace {

struct HdrRow {
    const float* half;
    float white;
    const ReferenceWhiteCurve* curve;
    const std::uint8_t* start;
    const float* thresholds;
    bool single_step;
};

// One output pixel from its four channels.
[[gnu::always_inline]] inline void hdr_pixel(const HdrRow& k, const float* rgba, std::uint8_t* out)
{
    const auto mapped = shader::tone_map_inline({rgba[0], rgba[1], rgba[2]}, k.white, *k.curve);
    out[0] = shader::encode_from_tables(mapped[2], k.start, k.thresholds, k.single_step);
    out[1] = shader::encode_from_tables(mapped[1], k.start, k.thresholds, k.single_step);
    out[2] = shader::encode_from_tables(mapped[0], k.start, k.thresholds, k.single_step);
    out[3] = shader::unorm8(std::clamp(rgba[3], 0.0f, 1.0f));
}

void hdr_row_table(const HdrRow& k, const std::uint16_t* const* pixels, std::uint32_t count, std::uint8_t* out)
{
    for (std::uint32_t i = 0; i < count; ++i, out += 4) {
        const float rgba[4] = {k.half[pixels[i][0]], k.half[pixels[i][1]], k.half[pixels[i][2]], k.half[pixels[i][3]]};
        hdr_pixel(k, rgba, out);
    }
}

// The processor's own half-float conversion (exact, like the table) where it has one.
[[gnu::target("f16c")]] void hdr_row_f16c(const HdrRow& k, const std::uint16_t* const* pixels, std::uint32_t count,
                                          std::uint8_t* out)
{
    for (std::uint32_t i = 0; i < count; ++i, out += 4) {
        float rgba[4];
        _mm_storeu_ps(rgba, _mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels[i]))));
        hdr_pixel(k, rgba, out);
    }
}

bool has_f16c()
{
    static const bool present = __builtin_cpu_supports("f16c");
    return present;
}

}  // namespace

void ConversionPipeline::draw_hdr(const ReferenceWhiteCurve& curve)
{
    ++draw_count_;
    const auto* src = reinterpret_cast<const std::uint16_t*>(input_.data());
    const shader::SrgbBuckets& buckets = shader::buckets();  // built before the threads start
    const HdrRow kernel{shader::half_table(), shader::effective_white(sdr_white_), &curve, buckets.start.data(),
                        shader::thresholds().at.data(), buckets.single_step};
    const auto row_kernel = has_f16c() ? &hdr_row_f16c : &hdr_row_table;
    std::uint8_t* dst = output_.data();
    parallel_rows(output_height_, [&](std::uint32_t first, std::uint32_t end) {
        std::vector<const std::uint16_t*> pixels(output_width_);
        for (std::uint32_t oy = first; oy < end; ++oy) {
            for (std::uint32_t ox = 0; ox < output_width_; ++ox) {
                pixels[ox] = src + source_index(ox, oy) * 4;
            }
            row_kernel(kernel, pixels.data(), output_width_, dst + static_cast<std::size_t>(oy) * output_width_ * 4);
        }
    });
}

void ConversionPipeline::compute_tile_stats()
{
    ++draw_count_;
    tiles_.assign(static_cast<std::size_t>(stats_width_) * stats_height_, {});
    const auto* src = reinterpret_cast<const std::uint16_t*>(input_.data());
    const float* half = shader::half_table();
    const float white = shader::effective_white(sdr_white_);
    parallel_rows(stats_height_, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t ty = first; ty < end; ++ty) {
            const std::uint32_t y_end = std::min(native_height_, (ty + 1) * kStatsTile);
            for (std::uint32_t tx = 0; tx < stats_width_; ++tx) {
                const std::uint32_t x_end = std::min(native_width_, (tx + 1) * kStatsTile);
                float peak = 0.0f;
                float count = 0.0f;
                for (std::uint32_t y = ty * kStatsTile; y < y_end; ++y) {
                    const std::uint16_t* row = src + static_cast<std::size_t>(y) * native_width_ * 4;
                    for (std::uint32_t x = tx * kStatsTile; x < x_end; ++x) {
                        const std::uint16_t* px = row + x * 4;
                        const float v = std::max({std::max(half[px[0]], 0.0f), std::max(half[px[1]], 0.0f),
                                                  std::max(half[px[2]], 0.0f)}) / white;
                        peak = std::max(peak, v);
                        count += v > kHdrContentThreshold ? 1.0f : 0.0f;
                    }
                }
                tiles_[static_cast<std::size_t>(ty) * stats_width_ + tx] = {peak, count};
            }
        }
    });
}

}  // namespace velqa::hdr
