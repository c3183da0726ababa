// The screen rectangle of one recording, read through the screen source the process installed
// (engine_screen.h) into one BGRA buffer that every grab reuses: through shared memory when the
// recording asks for the duplication, by a copy per frame otherwise.
#pragma once

#include "engine_screen.hpp"
#include "recording_records.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velqa::video_recorder {

class CaptureSource {
  public:
    // Throws "capture" when the rectangle cannot be opened.
    explicit CaptureSource(const RecordingOptions& options);

    // One frame into the buffer: width x height top-down BGRA rows. Throws "capture".
    void grab();
    std::span<const std::uint8_t> frame() const { return buffer_; }
    std::size_t stride() const { return std::size_t{width_} * 4; }

  private:
    std::unique_ptr<engine::ScreenRegion> region_;
    std::uint32_t width_;
    std::vector<std::uint8_t> buffer_;
};

// Whether the rectangle lies inside the union of the installed source's displays.
bool inside_virtual_desktop(const RecordingOptions& options);

} // namespace velqa::video_recorder
