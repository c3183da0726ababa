#pragma once
// Processor side of adaptive tone mapping: decides from per-tile brightness statistics whether a
// frame holds enough HDR content for an adaptive curve, and gives the curve's constants. Stateless.

#include <array>
#include <cstdint>
#include <span>

namespace velqa::hdr {

inline constexpr float kHdrContentThreshold = 1.02f;
inline constexpr int kStatsTile = 32;

struct TileStat {
    float peak = 0.0f;  // largest max-component value of the tile, relative to desktop white
    float count = 0.0f; // pixels of the tile above kHdrContentThreshold
};

struct ToneAnalysis {
    bool active = false;
    float percentile_peak = 0.0f;
};

// The eight floats of the shader's adaptive constant block, in its order.
struct ReferenceWhiteCurve {
    float adaptive_enabled = 0.0f;
    float input_maximum = 0.0f;
    float output_white = 0.0f;
    float curve_xa = 0.0f;
    float curve_xb = 0.0f;
    float curve_ya = 0.0f;
    float curve_yb = 0.0f;
    float adaptive_padding = 0.0f;

    static ReferenceWhiteCurve from_peak(float percentile_peak);
    // Per-pixel gain for a pixel whose brightest component relative to white is x.
    float gain(float x) const;
};
static_assert(sizeof(ReferenceWhiteCurve) == 32);

ToneAnalysis analyse(std::span<const TileStat> tiles, std::uint64_t pixel_count);

} // namespace velqa::hdr
