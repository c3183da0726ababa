// The engine's side of the screen source the application installed (engine_screen.h): display
// topology from its display list (this system has no HDR output, so every display reports HDR off
// and SDR white 1.0) and per-display frames from its region reads, the source telling a new
// desktop image from an unchanged one.
#include "capture_error.h"
#include "engine_screen.hpp"
#include "frame_source.h"

#include <cstring>
#include <memory>

namespace velqa::hdr {
namespace {

// The field may fill all 64 bytes with no terminating zero, so the length search stops at the size
// of the array.
std::string text_of(const char (&field)[64])
{
    return std::string(field, strnlen(field, sizeof field));
}

// Each name stands in for the other when one is empty. The device name is settled first because
// the friendly name falls back to it; both stay empty only if the source gave neither.
DisplayDescription describe(std::uint64_t index, const VqScreenDisplay& display)
{
    DisplayDescription d;
    const std::string friendly = text_of(display.name);
    const std::string device = text_of(display.device);
    d.device_name = device.empty() ? friendly : device;
    d.friendly_name = friendly.empty() ? d.device_name : friendly;
    // Code 0 yields "RGB" here and "RGB_FULL_G22_NONE_P709" for the colour space below.
    d.colour_encoding = colour_encoding_name(0);
    d.colour_space = 0;
    d.colour_space_name = colour_space_name(0);
    d.index = index;
    d.x = display.left;
    d.y = display.top;
    d.width = display.width;
    d.height = display.height;
    d.sdr_white_scale = sdr_white_scale_from_level(std::nullopt);
    return d;
}

// Serves one display from a region reader and a single pixel buffer that is reused. The data
// pointer handed out refers to that buffer, so the next successful read overwrites the previous
// frame.
class ScreenFrameSource final : public FrameSource {
  public:
    explicit ScreenFrameSource(const DisplayDescription& display)
        : region_(open(display)), width_(display.width), height_(display.height)
    {
        // Widening to size_t before multiplying avoids 32-bit overflow. A 3840 by 2160 display
        // needs 33177600 bytes.
        pixels_.resize(std::size_t{width_} * height_ * 4);
    }

    std::uint32_t mode_width() const override { return width_; }
    std::uint32_t mode_height() const override { return height_; }
    ContentFormat format() const override { return ContentFormat::bgra8; }
    int rotation_steps() const override { return 0; }

    // Waits for a change first and reads pixels only when there is one. On timeout or loss the
    // caller's frame struct is left as it was.
    AcquireStatus acquire_next_frame(std::uint32_t timeout_ms, SourceFrame& frame) override
    {
        switch (region_->wait_for_change(timeout_ms)) {
        case engine::ScreenRegion::Change::lost:
            return AcquireStatus::access_lost;
        case engine::ScreenRegion::Change::unchanged:
            return AcquireStatus::timeout;
        case engine::ScreenRegion::Change::changed:
            break;
        }
        // A failed read is reported just like a lost region, so the caller has one case to handle.
        if (!region_->read(pixels_)) {
            return AcquireStatus::access_lost;
        }
        frame.new_image = true;
        frame.format = ContentFormat::bgra8;
        frame.width = width_;
        frame.height = height_;
        // Rows are packed, with no padding between them.
        frame.pitch = std::size_t{width_} * 4;
        frame.data = pixels_.data();
        return AcquireStatus::ok;
    }

    // Nothing is held between frames because the pixels were already copied into the buffer.
    AcquireStatus release_frame() override { return AcquireStatus::ok; }

  private:
    // Runs in the member initialiser, so a constructed object always has a region. Any standard
    // exception is rethrown as the runtime_error that duplicate promises, with the prefix added.
    static std::unique_ptr<engine::ScreenRegion> open(const DisplayDescription& display)
    {
        try {
            return std::make_unique<engine::ScreenRegion>(display.x, display.y,
                                                          static_cast<std::int32_t>(display.width),
                                                          static_cast<std::int32_t>(display.height));
        } catch (const std::exception& failure) {
            throw std::runtime_error(std::string("Windows API error: ") + failure.what());
        }
    }

    std::unique_ptr<engine::ScreenRegion> region_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::vector<std::uint8_t> pixels_;
};

class ScreenBackend final : public CaptureBackend {
  public:
    std::vector<DisplayDescription> query_topology() override
    {
        std::vector<VqScreenDisplay> listed;
        try {
            listed = engine::screen_displays();
        } catch (const std::exception& failure) {
            // Failures of the display list are turned into the topology error that the interface
            // requires.
            throw errors::topology(std::string("EnumDisplayMonitors failed: ") + failure.what());
        }
        std::vector<DisplayDescription> displays;
        std::uint64_t index = 1;
        for (const VqScreenDisplay& display : listed) {
            if (display.width != 0 && display.height != 0) {
                // The index advances only for displays that have a size. If the second of three is
                // zero wide, the others get 1 and 2, with no gap.
                displays.push_back(describe(index++, display));
            }
        }
        // Throwing here means a returned list has at least one display.
        if (displays.empty()) {
            throw errors::topology("GetMonitorInfoW failed: no display has a size");
        }
        return displays;
    }

    // One number for every display tells the caller that they all share a device.
    int adapter_of(const DisplayDescription&) override { return 0; }

    std::unique_ptr<FrameSource> duplicate(const DisplayDescription& display) override
    {
        return std::make_unique<ScreenFrameSource>(display);
    }
};

} // namespace

std::shared_ptr<CaptureBackend> make_screen_backend()
{
    return std::make_shared<ScreenBackend>();
}

} // namespace velqa::hdr
