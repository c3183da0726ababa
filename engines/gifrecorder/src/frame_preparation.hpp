// A stored frame made ready for the GIF: decoded, resized to the output, widened to RGBA and,
// when the export carries a cursor track, with the click mark, the wheel mark and the cursor drawn in.
#pragma once

#include "frame_store.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace velqa::gif_engine {

struct OverlayImage {
    std::vector<std::uint8_t> data; // premultiplied RGBA, width x height x 4
    std::int32_t width = 0;
    std::int32_t height = 0;
};

using OverlaySet = std::array<OverlayImage, 9>;
inline constexpr std::size_t kCursorImage = 0;
inline constexpr std::size_t kWheelUpImage = 7;
inline constexpr std::size_t kWheelDownImage = 8;

struct CursorTrackPoint {
    bool present = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t buttons = 0;
    std::int8_t wheel = 0;
    std::uint8_t click_phase = 0;
    std::uint8_t click_button = 0;
};

struct FrameOverlays {
    const OverlaySet* images = nullptr;
    const std::vector<CursorTrackPoint>* track = nullptr;
};

// The RGBA frame of width x height (alpha 255), or the failure text.
Outcome<std::vector<std::uint8_t>> load_frame_rgba(const FrameStore& store, std::uint64_t index, std::uint32_t width,
                                                   std::uint32_t height, bool resize, const FrameOverlays& overlays);

// Draws a premultiplied image into an RGBA frame with its top-left corner at (x, y), clipped.
void blend_overlay(std::uint8_t* frame, std::int64_t frame_width, std::int64_t frame_height, const OverlayImage& image,
                   std::int64_t x, std::int64_t y);

} // namespace velqa::gif_engine
