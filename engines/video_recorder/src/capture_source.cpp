/*
 * Reads the recorded screen rectangle into one reused buffer and checks a rectangle against the
 * bounds of all displays. The constructor sizes the buffer and opens the screen region; each grab
 * then overwrites the previous frame. Opening and reading errors go to fail under the code
 * "capture", while the desktop check just answers false.
 */
#include "capture_source.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace velqa::video_recorder {

// Four bytes per pixel, widened to size_t before multiplying so the product is not computed in 32
// bits.
CaptureSource::CaptureSource(const RecordingOptions& options)
    : width_(options.width), buffer_(std::size_t{options.width} * options.height * 4)
{
    try {
        // The duplication choice reads through memory shared with the display, the plain one
        // copies every frame over the display's protocol.
        const auto read = options.use_dxgi ? engine::ScreenRegion::Read::shared : engine::ScreenRegion::Read::copy;
        region_ = std::make_unique<engine::ScreenRegion>(options.x, options.y, static_cast<std::int32_t>(options.width),
                                                         static_cast<std::int32_t>(options.height), read);
    } catch (const std::exception& error) {
        fail("capture", std::string("Open screen capture: ") + error.what());
    }
}

void CaptureSource::grab()
{
    if (!region_->read(buffer_))
        fail("capture", "Screen grab failed");
}

bool inside_virtual_desktop(const RecordingOptions& options)
{
    std::vector<VqScreenDisplay> displays;
    try {
        displays = engine::screen_displays();
    } catch (const std::exception&) {
        return false;
    }
    if (displays.empty())
        return false;
    // Inverted start values, so the first display sets all four bounds.
    std::int64_t left = std::numeric_limits<std::int64_t>::max();
    std::int64_t top = left;
    std::int64_t right = std::numeric_limits<std::int64_t>::min();
    std::int64_t bottom = right;
    for (const VqScreenDisplay& display : displays) {
        left = std::min<std::int64_t>(left, display.left);
        top = std::min<std::int64_t>(top, display.top);
        right = std::max<std::int64_t>(right, std::int64_t{display.left} + display.width);
        bottom = std::max<std::int64_t>(bottom, std::int64_t{display.top} + display.height);
    }
    // Tests the bounding box of all displays, so a gap between displays of different heights
    // counts as inside. The 64-bit sums keep x + width from overflowing.
    return options.x >= left && options.y >= top && std::int64_t{options.x} + options.width <= right &&
           std::int64_t{options.y} + options.height <= bottom;
}

} // namespace velqa::video_recorder
