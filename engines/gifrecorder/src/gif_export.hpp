// The export of a recording as an animated GIF: one global palette trained on up to 12 frames,
// the first frame whole and every later one as its changed rectangle, delays from the timestamps.
#pragma once

#include "frame_preparation.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velqa::gif_engine {

struct GifExportRequest {
    std::string path;
    std::uint32_t width = 0;  // 0: the store's
    std::uint32_t height = 0; // 0: the store's
    std::uint16_t loop_count = 0;
    std::uint64_t trim_start = 0;
    std::uint64_t trim_end = 0; // inclusive; 0: the last frame
    bool has_overlays = false;
    OverlaySet overlays;
    std::vector<CursorTrackPoint> track;
    float speed = 1.0f;
};

// (frames written, frames in the range) -> false to cancel.
using ExportProgress = std::function<bool(std::uint64_t, std::uint64_t)>;

// One delay in hundredths of a second per frame: the rounded target times less the running sum,
// each at least 2; the last frame lasts one average interval (100 ms for a single frame).
std::vector<std::uint16_t> frame_delays(const std::vector<std::uint32_t>& timestamps, std::uint64_t start,
                                        std::uint64_t end, float speed);

// The frames the palette is trained on: all of up to 12, else 12 spread evenly, ends included.
std::vector<std::uint64_t> palette_sample_frames(std::uint64_t start, std::uint64_t end);

// Empty on success, else the failure text.
std::string export_gif(FrameStore& store, const GifExportRequest& request, const ExportProgress& progress);

} // namespace velqa::gif_engine
