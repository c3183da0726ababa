/*
 * Condenses per-tile brightness statistics into one peak and shapes a highlight curve around it.
 * The analysis decides whether a frame has enough bright pixels and picks a high percentile of the
 * tile peaks; that peak then fixes the curve constants, which the gain function evaluates per
 * pixel.
 */
#include "tone_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velqa::hdr {
namespace {

constexpr double kContentFraction = 0.0001;
constexpr float kTileCountThreshold = 4.0f;
constexpr float kPercentile = 0.95f;
constexpr float kInputMin = 1.0001f;
constexpr float kInputMax = 64.0f;
constexpr float kHeadroom = 2.3004484f; // log2(1000 / 203)
constexpr float kWhiteReduction = 0.5f;
constexpr float kBlend = 0.65f;
constexpr float kBlendRest = 0.35000002f; // 1 - 0.65 in f32

float sanitize_peak(float peak)
{
    // The negated test also sends NaN to zero, which keeps the later sort well ordered. Infinity
    // becomes the largest finite float.
    if (!(peak > 0.0f)) {
        return 0.0f;
    }
    return std::min(peak, std::numeric_limits<float>::max());
}

void sort_peaks(std::vector<float>& peaks)
{
    if (peaks.size() > 20) {
        std::sort(peaks.begin(), peaks.end());
        return;
    }
    for (std::size_t i = 1; i < peaks.size(); ++i) {
        const float v = peaks[i];
        std::size_t j = i;
        for (; j > 0 && peaks[j - 1] > v; --j) {
            peaks[j] = peaks[j - 1];
        }
        peaks[j] = v;
    }
}

} // namespace

ToneAnalysis analyse(std::span<const TileStat> tiles, std::uint64_t pixel_count)
{
    double total = 0.0;
    for (const TileStat& t : tiles) {
        total += static_cast<double>(t.count);
    }
    // At 1920 by 1080 the frame needs at least 207.36 counted pixels, so 207 is too few and 208
    // passes.
    if (total == 0.0 || static_cast<double>(pixel_count) * kContentFraction > total) {
        return {};
    }
    std::vector<float> peaks;
    for (const TileStat& t : tiles) {
        if (t.count >= kTileCountThreshold) {
            peaks.push_back(sanitize_peak(t.peak));
        }
    }
    if (peaks.empty()) {
        return {};
    }
    sort_peaks(peaks);
    const float n = static_cast<float>(peaks.size());
    // Nearest-rank percentile: 30 peaks give ceil(28.5) = 29, hence index 28, the second largest.
    const float c = std::ceil(n * kPercentile);
    const auto ci = c >= 18446744073709551615.0f ? std::numeric_limits<std::uint64_t>::max()
                                                 : static_cast<std::uint64_t>(std::max(c, 0.0f));
    const std::size_t index = ci == 0 ? 0 : std::min<std::uint64_t>(ci, peaks.size()) - 1;
    return {true, peaks[index]};
}

ReferenceWhiteCurve ReferenceWhiteCurve::from_peak(float percentile_peak)
{
    const float input_maximum =
        std::isnan(percentile_peak) ? kInputMin : std::clamp(percentile_peak, kInputMin, kInputMax);
    // The strength s reaches 1 at a peak of 1000/203, about 4.93, where output white has dropped
    // to 0.5.
    const float s = std::min(std::log2(input_maximum) / kHeadroom, 1.0f);
    const float w = std::fmaf(s, -kWhiteReduction, 1.0f);
    const float k = kBlend / w + kBlendRest;
    const float m = std::fmaf(w, kBlendRest, kBlend);
    ReferenceWhiteCurve curve;
    curve.adaptive_enabled = 1.0f;
    curve.input_maximum = input_maximum;
    curve.output_white = w;
    // The constants describe a quadratic Bezier from (1, w) through control point (k, m) to
    // (input_maximum, 1). Its starting slope equals w, so it joins the straight part below white
    // without a kink.
    curve.curve_xa = std::fmaf(k, -2.0f, 1.0f) + input_maximum;
    curve.curve_xb = std::fmaf(k, 2.0f, -2.0f);
    curve.curve_ya = std::fmaf(m, -2.0f, w) + 1.0f;
    curve.curve_yb = std::fmaf(m, 2.0f, w * -2.0f);
    return curve;
}

float ReferenceWhiteCurve::gain(float x) const
{
    if (x <= 1.0f) {
        return output_white;
    }
    // From the peak upwards, the gain brings the brightest component to exactly 1, up to rounding.
    if (x >= input_maximum) {
        return 1.0f / x;
    }
    float t;
    // With almost no square term the equation is linear, and the quadratic formula would divide by
    // nearly zero.
    if (std::fabs(curve_xa) < 0.00001f) {
        t = (x - 1.0f) / curve_xb;
    } else {
        // Solves x(t) = x for the curve parameter; the floor at zero keeps rounding from giving
        // the square root a negative input.
        const float disc = std::max(curve_xb * curve_xb - 4.0f * curve_xa * (1.0f - x), 0.0f);
        t = (-curve_xb + std::sqrt(disc)) / (2.0f * curve_xa);
    }
    t = std::clamp(t, 0.0f, 1.0f);
    return (output_white + t * (curve_yb + t * curve_ya)) / x;
}

} // namespace velqa::hdr
