#include "conversion_pipeline.h"

#include "platform/base/cpu_count.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include <cpuid.h>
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
    const float encoded = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(std::max(v, 0.0f), 1.0f / 2.4f) - 0.055f;
    return std::clamp(encoded, 0.0f, 1.0f);
}

float effective_white(float white)
{
    return (std::isfinite(white) && white > 0.0f) ? white : 1.0f;
}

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

std::uint8_t encode_direct(float linear)
{
    return unorm8(linear_to_srgb(linear));
}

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
    bool single_step = true; // no bucket spans more than one byte change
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

} // namespace

std::uint8_t encode_srgb8(float linear)
{
    const SrgbBuckets& b = buckets();
    return encode_from_tables(linear, b.start.data(), thresholds().at.data(), b.single_step);
}

float half_to_float(std::uint16_t h)
{
    return halves().at[h];
}
const float* half_table()
{
    return halves().at.data();
}

namespace {
[[gnu::always_inline]] inline std::array<float, 3> tone_map_inline(std::array<float, 3> rgb, float w,
                                                                   const ReferenceWhiteCurve& curve)
{
    std::array<float, 3> n{};
    for (int i = 0; i < 3; ++i) {
        n[i] = std::max(rgb[i], 0.0f);
        if (w != 1.0f) { // dividing by 1 changes nothing; skipping it keeps the result exact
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
} // namespace

std::array<float, 3> tone_map_highlights(std::array<float, 3> rgb, float white, const ReferenceWhiteCurve& curve)
{
    return tone_map_inline(rgb, effective_white(white), curve);
}

} // namespace shader

namespace {

// Runs body(first_row, end_row) over [0, rows) split across the processors the process may use.
void parallel_rows(std::uint32_t rows, const std::function<void(std::uint32_t, std::uint32_t)>& body)
{
    const std::uint32_t cores = platform::base::usable_cpu_count();
    const std::uint32_t parts = std::min(cores, std::max(1u, rows / 16));
    if (parts <= 1) {
        body(0, rows);
        return;
    }
    // Joined however the scope is left, as every worker uses body.
    struct Workers {
        std::vector<std::thread> threads;
        ~Workers()
        {
            for (std::thread& thread : threads)
                thread.join();
        }
    } workers;
    workers.threads.reserve(parts - 1);
    const std::uint32_t step = (rows + parts - 1) / parts;
    for (std::uint32_t p = 1; p < parts; ++p) {
        const std::uint32_t first = std::min(rows, p * step);
        const std::uint32_t end = std::min(rows, first + step);
        workers.threads.emplace_back([&body, first, end] { body(first, end); });
    }
    body(0, std::min(rows, step));
}

std::uint32_t ceil_div(std::uint32_t a, std::uint32_t b)
{
    return a / b + (a % b != 0);
}

} // namespace

ConversionPipeline::ConversionPipeline(std::uint32_t native_width, std::uint32_t native_height, int rotation_steps,
                                       float sdr_white_scale)
    : native_width_(native_width), native_height_(native_height),
      output_width_(rotation_steps % 2 ? native_height : native_width),
      output_height_(rotation_steps % 2 ? native_width : native_height),
      stats_width_(ceil_div(native_width, kStatsTile)), stats_height_(ceil_div(native_height, kStatsTile)),
      rotation_steps_(std::clamp(rotation_steps, 0, 3)), sdr_white_(sdr_white_scale),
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
        ReferenceWhiteCurve curve; // all zero: static mapping
        adaptive_active_ = false;
        if (adaptive) {
            compute_tile_stats();
            const ToneAnalysis analysis = analyse(tiles_, static_cast<std::uint64_t>(native_width_) * native_height_);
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
    case 1:
        sx = oy;
        sy = output_width_ - 1 - ox;
        break;
    case 2:
        sx = native_width_ - 1 - ox;
        sy = native_height_ - 1 - oy;
        break;
    case 3:
        sx = native_width_ - 1 - oy;
        sy = ox;
        break;
    default:
        break;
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

// One output row walks the source in a straight line: pixel i of the row is at first + i * stride
// (in half-floats), whatever the rotation.
struct SourceLine {
    const std::uint16_t* first;
    std::ptrdiff_t stride;
    const std::uint16_t* at(std::uint32_t i) const { return first + static_cast<std::ptrdiff_t>(i) * stride; }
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

// The reference: one pixel at a time through the half-float table.
void hdr_row_table(const HdrRow& k, SourceLine line, std::uint32_t begin, std::uint32_t count, std::uint8_t* out)
{
    out += std::size_t{begin} * 4;
    for (std::uint32_t i = begin; i < count; ++i, out += 4) {
        const std::uint16_t* p = line.at(i);
        const float rgba[4] = {k.half[p[0]], k.half[p[1]], k.half[p[2]], k.half[p[3]]};
        hdr_pixel(k, rgba, out);
    }
}

// The processor's own half-float conversion (exact, like the table) where it has one.
[[gnu::target("f16c")]] void hdr_row_f16c(const HdrRow& k, SourceLine line, std::uint32_t begin, std::uint32_t count,
                                          std::uint8_t* out)
{
    out += std::size_t{begin} * 4;
    for (std::uint32_t i = begin; i < count; ++i, out += 4) {
        float rgba[4];
        _mm_storeu_ps(rgba, _mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line.at(i)))));
        hdr_pixel(k, rgba, out);
    }
}

// The encoding tables widened for gathers: a 32-bit start byte per bucket, and a threshold for
// every byte including 255 (never reached below 1.0, so the "byte < 255" test falls away).
struct GatherTables {
    std::vector<std::int32_t> start;
    std::array<float, 256> thresholds{};
    GatherTables()
    {
        const shader::SrgbBuckets& b = shader::buckets();
        start.assign(b.start.begin(), b.start.end());
        std::copy(shader::thresholds().at.begin(), shader::thresholds().at.end(), thresholds.begin());
        thresholds[255] = std::numeric_limits<float>::infinity();
    }
};

const GatherTables& gather_tables()
{
    static const GatherTables tables;
    return tables;
}

// What the processor offers and the system saves across switches (the YMM state), read with
// CPUID and XGETBV: every compiler of the field reads these the same way, which is not true of
// the names a compiler's own feature test knows.
struct CpuFeatures {
    bool f16c = false;
    bool avx2 = false;
};

CpuFeatures detect_cpu_features()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return {};
    const bool osxsave = (ecx & (1u << 27)) != 0;
    const bool avx = (ecx & (1u << 28)) != 0;
    const bool f16c = (ecx & (1u << 29)) != 0;
    bool ymm_saved = false;
    if (osxsave && avx) {
        unsigned low = 0, high = 0;
        __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        ymm_saved = (low & 0x6u) == 0x6u;
    }
    CpuFeatures features;
    features.f16c = ymm_saved && f16c;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0)
        features.avx2 = features.f16c && (ebx & (1u << 5)) != 0;
    return features;
}

const CpuFeatures& cpu_features()
{
    static const CpuFeatures features = detect_cpu_features();
    return features;
}

bool has_f16c()
{
    return cpu_features().f16c;
}

bool has_avx2()
{
    return cpu_features().avx2;
}

// Eight pixels at a time, the same operations as hdr_pixel in the same order (no fused
// multiply-adds: the target has none, so nothing can be contracted). Each comparison and blend
// reproduces the scalar expression it stands for, NaNs included.
namespace avx2 {
#define VELQA_AVX2 [[gnu::target("avx2,f16c"), gnu::always_inline]] inline

// std::max(v, 0.0f) and std::max(a, b) as (a < b) ? b : a: maxps returns its second operand
// unless the first is greater.
VELQA_AVX2 __m256 max_like_std(__m256 a, __m256 b)
{
    return _mm256_max_ps(b, a);
}

// std::clamp(v, 0, 1): (v < 0) ? 0 : (1 < v) ? 1 : v.
VELQA_AVX2 __m256 clamp01(__m256 v)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 upper = _mm256_blendv_ps(v, one, _mm256_cmp_ps(one, v, _CMP_LT_OQ));
    return _mm256_blendv_ps(upper, zero, _mm256_cmp_ps(v, zero, _CMP_LT_OQ));
}

// ReferenceWhiteCurve::gain.
VELQA_AVX2 __m256 gain(const ReferenceWhiteCurve& c, __m256 x)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    __m256 t;
    if (std::fabs(c.curve_xa) < 0.00001f) {
        t = _mm256_div_ps(_mm256_sub_ps(x, one), _mm256_set1_ps(c.curve_xb));
    } else {
        const __m256 term = _mm256_mul_ps(_mm256_set1_ps(4.0f * c.curve_xa), _mm256_sub_ps(one, x));
        const __m256 disc =
            max_like_std(_mm256_sub_ps(_mm256_set1_ps(c.curve_xb * c.curve_xb), term), _mm256_setzero_ps());
        t = _mm256_div_ps(_mm256_add_ps(_mm256_set1_ps(-c.curve_xb), _mm256_sqrt_ps(disc)),
                          _mm256_set1_ps(2.0f * c.curve_xa));
    }
    t = clamp01(t);
    const __m256 inner = _mm256_add_ps(_mm256_set1_ps(c.curve_yb), _mm256_mul_ps(t, _mm256_set1_ps(c.curve_ya)));
    const __m256 curve = _mm256_div_ps(_mm256_add_ps(_mm256_set1_ps(c.output_white), _mm256_mul_ps(t, inner)), x);
    __m256 g =
        _mm256_blendv_ps(curve, _mm256_div_ps(one, x), _mm256_cmp_ps(x, _mm256_set1_ps(c.input_maximum), _CMP_GE_OQ));
    return _mm256_blendv_ps(g, _mm256_set1_ps(c.output_white), _mm256_cmp_ps(x, one, _CMP_LE_OQ));
}

// encode_from_tables for tables with a single step per bucket.
VELQA_AVX2 __m256i encode(__m256 linear, const GatherTables& tables)
{
    const __m256 positive = _mm256_cmp_ps(linear, _mm256_setzero_ps(), _CMP_GT_OQ);
    const __m256 saturated = _mm256_cmp_ps(linear, _mm256_set1_ps(1.0f), _CMP_GE_OQ);
    const __m256i inside = _mm256_castps_si256(_mm256_andnot_ps(saturated, positive));
    const __m256i bucket = _mm256_and_si256(_mm256_srli_epi32(_mm256_castps_si256(linear), 16), inside);
    const __m256i byte = _mm256_i32gather_epi32(tables.start.data(), bucket, 4);
    const __m256 threshold = _mm256_i32gather_ps(tables.thresholds.data(), byte, 4);
    const __m256i stepped = _mm256_sub_epi32(byte, _mm256_castps_si256(_mm256_cmp_ps(linear, threshold, _CMP_GE_OQ)));
    return _mm256_or_si256(_mm256_and_si256(stepped, inside),
                           _mm256_and_si256(_mm256_castps_si256(saturated), _mm256_set1_epi32(255)));
}

// unorm8 of the clamped alpha.
VELQA_AVX2 __m256i alpha_byte(__m256 a)
{
    const __m256 v = clamp01(a);
    const __m256 positive = _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GT_OQ);
    const __m256 saturated = _mm256_cmp_ps(v, _mm256_set1_ps(1.0f), _CMP_GE_OQ);
    const __m256i scaled =
        _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f)));
    const __m256i inside = _mm256_castps_si256(_mm256_andnot_ps(saturated, positive));
    return _mm256_or_si256(_mm256_and_si256(scaled, inside),
                           _mm256_and_si256(_mm256_castps_si256(saturated), _mm256_set1_epi32(255)));
}

// Two pixels (p and q) as [p.rgba | q.rgba].
VELQA_AVX2 __m256 load_pair(const std::uint16_t* p, const std::uint16_t* q)
{
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128d both = _mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(q));
    return _mm256_cvtph_ps(_mm_castpd_si128(both));
}

struct Channels {
    __m256 r, g, b, a;
};

// Pixels i..i+7 of the line, one register per channel.
VELQA_AVX2 Channels load8(SourceLine line, std::uint32_t i)
{
    const __m256 v04 = load_pair(line.at(i), line.at(i + 4));
    const __m256 v15 = load_pair(line.at(i + 1), line.at(i + 5));
    const __m256 v26 = load_pair(line.at(i + 2), line.at(i + 6));
    const __m256 v37 = load_pair(line.at(i + 3), line.at(i + 7));
    const __m256d rg01 = _mm256_castps_pd(_mm256_unpacklo_ps(v04, v15));
    const __m256d ba01 = _mm256_castps_pd(_mm256_unpackhi_ps(v04, v15));
    const __m256d rg23 = _mm256_castps_pd(_mm256_unpacklo_ps(v26, v37));
    const __m256d ba23 = _mm256_castps_pd(_mm256_unpackhi_ps(v26, v37));
    return {_mm256_castpd_ps(_mm256_unpacklo_pd(rg01, rg23)), _mm256_castpd_ps(_mm256_unpackhi_pd(rg01, rg23)),
            _mm256_castpd_ps(_mm256_unpacklo_pd(ba01, ba23)), _mm256_castpd_ps(_mm256_unpackhi_pd(ba01, ba23))};
}

// The largest of three as std::max({a, b, c}) picks it: the first of equals, NaNs skipped after the first.
VELQA_AVX2 __m256 max3(__m256 a, __m256 b, __m256 c)
{
    return max_like_std(max_like_std(a, b), c);
}

[[gnu::target("avx2,f16c")]] void hdr_row(const HdrRow& k, SourceLine line, std::uint32_t count, std::uint8_t* out)
{
    const GatherTables& tables = gather_tables();
    const ReferenceWhiteCurve& curve = *k.curve;
    const bool adaptive = curve.adaptive_enabled > 0.5f;
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 white = _mm256_set1_ps(k.white);
    std::uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const Channels px = load8(line, i);
        __m256 n[3] = {max_like_std(px.r, zero), max_like_std(px.g, zero), max_like_std(px.b, zero)};
        if (k.white != 1.0f) {
            for (__m256& c : n) {
                c = _mm256_div_ps(c, white);
            }
        }
        const __m256 peak = max3(n[0], n[1], n[2]);
        // Most desktop pixels are at or under white: when all eight are, the curve's first case
        // (or no scaling at all) holds for each and the divisions are skipped.
        // A NaN peak is not "at or under white" for the curve (its gain is NaN) but is for the
        // static scaling (no division).
        const __m256 over = _mm256_cmp_ps(peak, one, _CMP_GT_OQ);
        const bool any_over = _mm256_movemask_ps(over) != 0;
        if (adaptive) {
            const bool any_curve = _mm256_movemask_ps(_mm256_cmp_ps(peak, one, _CMP_NLE_UQ)) != 0;
            const __m256 g = any_curve ? gain(curve, peak) : _mm256_set1_ps(curve.output_white);
            for (__m256& c : n) {
                c = clamp01(_mm256_mul_ps(c, g));
            }
        } else {
            for (__m256& c : n) {
                c = clamp01(any_over ? _mm256_blendv_ps(c, _mm256_div_ps(c, peak), over) : c);
            }
        }
        __m256i bgra = encode(n[2], tables);
        bgra = _mm256_or_si256(bgra, _mm256_slli_epi32(encode(n[1], tables), 8));
        bgra = _mm256_or_si256(bgra, _mm256_slli_epi32(encode(n[0], tables), 16));
        bgra = _mm256_or_si256(bgra, _mm256_slli_epi32(alpha_byte(px.a), 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + std::size_t{i} * 4), bgra);
    }
    hdr_row_f16c(k, line, i, count, out);
}

// Largest max-component value (relative to white) and the count above the HDR threshold over the
// whole groups of eight pixels of rows [y_begin, y_end) x [x_begin, x_end); returns where the
// groups end in each row. Both folds give the same result in any order.
struct TilePart {
    float peak;
    float count;
    std::uint32_t x_done;
};

[[gnu::target("avx2,f16c")]] TilePart tile_part(const std::uint16_t* src, std::uint32_t row_pixels,
                                                std::uint32_t x_begin, std::uint32_t x_end, std::uint32_t y_begin,
                                                std::uint32_t y_end, float white)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 w = _mm256_set1_ps(white);
    const __m256 threshold = _mm256_set1_ps(kHdrContentThreshold);
    const __m256 one = _mm256_set1_ps(1.0f);
    __m256 peak = zero;
    __m256 count = zero;
    const std::uint32_t groups_end = x_begin + (x_end - x_begin) / 8 * 8;
    for (std::uint32_t y = y_begin; y < y_end; ++y) {
        const SourceLine row{src + static_cast<std::size_t>(y) * row_pixels * 4, 4};
        for (std::uint32_t x = x_begin; x < groups_end; x += 8) {
            const Channels px = load8(row, x);
            __m256 v = max3(max_like_std(px.r, zero), max_like_std(px.g, zero), max_like_std(px.b, zero));
            if (white != 1.0f) { // v / 1 is v, NaN stays NaN
                v = _mm256_div_ps(v, w);
            }
            peak = max_like_std(peak, v);
            count = _mm256_add_ps(count, _mm256_and_ps(_mm256_cmp_ps(v, threshold, _CMP_GT_OQ), one));
        }
    }
    alignas(32) float peaks[8];
    alignas(32) float counts[8];
    _mm256_store_ps(peaks, peak);
    _mm256_store_ps(counts, count);
    TilePart part{0.0f, 0.0f, groups_end};
    for (int i = 0; i < 8; ++i) {
        part.peak = std::max(part.peak, peaks[i]);
        part.count += counts[i];
    }
    return part;
}

#undef VELQA_AVX2
} // namespace avx2

using RowKernel = void (*)(const HdrRow&, SourceLine, std::uint32_t, std::uint8_t*);

void hdr_row_scalar(const HdrRow& k, SourceLine line, std::uint32_t count, std::uint8_t* out)
{
    (has_f16c() ? &hdr_row_f16c : &hdr_row_table)(k, line, 0, count, out);
}

} // namespace

void ConversionPipeline::draw_hdr(const ReferenceWhiteCurve& curve)
{
    ++draw_count_;
    const auto* src = reinterpret_cast<const std::uint16_t*>(input_.data());
    const shader::SrgbBuckets& buckets = shader::buckets(); // built before the threads start
    const HdrRow kernel{shader::half_table(), shader::effective_white(sdr_white_), &curve,
                        buckets.start.data(), shader::thresholds().at.data(),      buckets.single_step};
    const bool vector = use_vector_ && has_avx2() && buckets.single_step;
    if (vector) {
        gather_tables();
    }
    const RowKernel row_kernel = vector ? &avx2::hdr_row : &hdr_row_scalar;
    std::uint8_t* dst = output_.data();
    parallel_rows(output_height_, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t oy = first; oy < end; ++oy) {
            const SourceLine line{src + source_index(0, oy) * 4,
                                  output_width_ > 1 ? static_cast<std::ptrdiff_t>(source_index(1, oy)) * 4 -
                                                          static_cast<std::ptrdiff_t>(source_index(0, oy)) * 4
                                                    : 4};
            row_kernel(kernel, line, output_width_, dst + static_cast<std::size_t>(oy) * output_width_ * 4);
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
    // Whole groups of eight pixels go through the vector loop; the rest of each tile row after it.
    const bool vector = use_vector_ && has_avx2();
    parallel_rows(stats_height_, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t ty = first; ty < end; ++ty) {
            const std::uint32_t y_end = std::min(native_height_, (ty + 1) * kStatsTile);
            for (std::uint32_t tx = 0; tx < stats_width_; ++tx) {
                const std::uint32_t x_end = std::min(native_width_, (tx + 1) * kStatsTile);
                float peak = 0.0f;
                float count = 0.0f;
                std::uint32_t x_first = tx * kStatsTile;
                if (vector) {
                    const avx2::TilePart part =
                        avx2::tile_part(src, native_width_, x_first, x_end, ty * kStatsTile, y_end, white);
                    peak = part.peak;
                    count = part.count;
                    x_first = part.x_done;
                }
                for (std::uint32_t y = ty * kStatsTile; y < y_end; ++y) {
                    const std::uint16_t* row = src + static_cast<std::size_t>(y) * native_width_ * 4;
                    for (std::uint32_t x = x_first; x < x_end; ++x) {
                        const std::uint16_t* px = row + x * 4;
                        const float v = std::max({std::max(half[px[0]], 0.0f), std::max(half[px[1]], 0.0f),
                                                  std::max(half[px[2]], 0.0f)}) /
                                        white;
                        peak = std::max(peak, v);
                        count += v > kHdrContentThreshold ? 1.0f : 0.0f;
                    }
                }
                tiles_[static_cast<std::size_t>(ty) * stats_width_ + tx] = {peak, count};
            }
        }
    });
}

} // namespace velqa::hdr
