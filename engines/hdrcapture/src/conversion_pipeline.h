#pragma once
// Per-display conversion of desktop frames into upright 8-bit sRGB BGRA: half-float scRGB content is
// tone-mapped statically or with the adaptive curve, 8-bit content is reordered and rotated. The
// shader arithmetic of the GPU design runs here on the CPU in 32-bit floats, split across threads.
// Thread ownership: the thread that calls the session.

#include "frame_source.h"
#include "tone_curve.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velqa::hdr {

// Shader building blocks, exposed for tests and the reference implementation.
namespace shader {
struct Uv {
    float u;
    float v;
};
Uv unrotate_uv(Uv uv, float steps);
float linear_to_srgb(float v);
float effective_white(float white); // white, replaced by 1.0 unless finite and > 0
// The byte a BGRA8 UNORM target stores for a linear value after sRGB encoding.
std::uint8_t encode_srgb8(float linear);
std::array<float, 3> tone_map_highlights(std::array<float, 3> rgb, float white, const ReferenceWhiteCurve& curve);
float half_to_float(std::uint16_t h);
const float* half_table(); // all 65536 values
std::uint8_t unorm8(float v);
} // namespace shader

class ConversionPipeline {
  public:
    ConversionPipeline(std::uint32_t native_width, std::uint32_t native_height, int rotation_steps,
                       float sdr_white_scale);

    // Copies a new frame in (the frame must have the native size); marks the output stale.
    void load(const SourceFrame& frame);
    // Brings the output up to date; redraws only when the content or, for HDR content, the flag changed.
    void render(bool adaptive);
    std::vector<std::uint8_t> read_back() const { return output_; }
    const std::vector<std::uint8_t>& output() const { return output_; }

    std::uint32_t output_width() const { return output_width_; }
    std::uint32_t output_height() const { return output_height_; }
    std::uint32_t stats_width() const { return stats_width_; }
    std::uint32_t stats_height() const { return stats_height_; }
    bool adaptive_active() const { return adaptive_active_; }
    float percentile_peak() const { return percentile_peak_; }
    ContentFormat content_format() const { return content_format_; }
    // Number of passes drawn so far; lets tests see that an up-to-date output is not redrawn.
    std::uint64_t draw_count() const { return draw_count_; }
    const std::vector<TileStat>& last_tiles() const { return tiles_; }
    // The vector kernels (on by default where the processor has them) give the same bytes as the
    // one-pixel-at-a-time reference; switching them off runs the reference.
    void set_vector_kernels(bool enabled) { use_vector_ = enabled; }

  private:
    void draw_hdr(const ReferenceWhiteCurve& curve);
    void draw_8bit(bool swap_red_blue);
    void compute_tile_stats();
    // Source pixel index (native) for an output pixel.
    std::size_t source_index(std::uint32_t ox, std::uint32_t oy) const;

    std::uint32_t native_width_;
    std::uint32_t native_height_;
    std::uint32_t output_width_;
    std::uint32_t output_height_;
    std::uint32_t stats_width_;
    std::uint32_t stats_height_;
    int rotation_steps_;
    float sdr_white_;
    bool adaptive_active_ = false;
    float percentile_peak_ = 0.0f;
    std::uint8_t rendered_with_ = 2; // 0/1: flag of the last render; 2: stale
    ContentFormat content_format_ = ContentFormat::none;
    std::vector<std::uint8_t> input_;  // packed native rows of the held frame
    std::vector<std::uint8_t> output_; // packed upright BGRA rows
    std::vector<TileStat> tiles_;
    std::uint64_t draw_count_ = 0;
    bool use_vector_ = true;
};

} // namespace velqa::hdr
