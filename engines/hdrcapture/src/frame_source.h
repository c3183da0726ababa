#pragma once
// What the engine needs of the system: the display topology and, per display, a source of desktop
// frames. The screen backend reads both through the screen source the application installed
// (engine_screen.h); tests plug in a double that serves half-float frames, rotations and failures.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velqa::hdr {

// Pixel format of a frame as the display hands it over.
enum class ContentFormat : std::uint8_t { rgba16f = 0, rgba8 = 1, bgra8 = 2, none = 255 };
const char* content_format_name(ContentFormat format);

struct DisplayDescription {
    std::string device_name;
    std::string friendly_name;
    std::optional<std::string> colour_encoding;
    std::optional<std::string> colour_space_name;
    std::optional<std::uint32_t> colour_space;
    std::uint64_t index = 0; // 1-based in enumeration order
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bits_per_channel = 8;
    float sdr_white_scale = 1.0f;
    bool advanced_colour_enabled = false;
    bool advanced_colour_supported = false;

    bool operator==(const DisplayDescription&) const = default;
};

std::string colour_space_name(std::uint32_t colour_space);
std::optional<std::string> colour_encoding_name(std::uint32_t encoding);
// The level divided by 1000, or 1.0 when that is not a positive finite number.
float sdr_white_scale_from_level(std::optional<double> level);

// One acquired frame; data stays valid until release_frame().
struct SourceFrame {
    bool new_image = false; // false: only metadata (the pointer) changed
    ContentFormat format = ContentFormat::none;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t pitch = 0;
    const std::uint8_t* data = nullptr;
};

enum class AcquireStatus { ok, timeout, access_lost };

// Per-display duplication. Thread ownership: the thread that calls the session.
class FrameSource {
  public:
    virtual ~FrameSource() = default;
    virtual std::uint32_t mode_width() const = 0;
    virtual std::uint32_t mode_height() const = 0;
    virtual ContentFormat format() const = 0;
    // Clockwise quarter-turns that bring a native frame upright (0 to 3).
    virtual int rotation_steps() const = 0;
    // Throws std::runtime_error (the Windows-call text) for failures other than the two statuses.
    virtual AcquireStatus acquire_next_frame(std::uint32_t timeout_ms, SourceFrame& frame) = 0;
    virtual AcquireStatus release_frame() = 0;
};

class CaptureBackend {
  public:
    virtual ~CaptureBackend() = default;
    // Throws CaptureError (the topology kind) on failure.
    virtual std::vector<DisplayDescription> query_topology() = 0;
    // The adapter that drives a display; displays of one adapter share a device.
    virtual int adapter_of(const DisplayDescription& display) = 0;
    // Throws std::runtime_error with the duplication's inner text.
    virtual std::unique_ptr<FrameSource> duplicate(const DisplayDescription& display) = 0;
    // Whether a device was lost since the last rebuild (a GPU reset).
    virtual bool device_removed() { return false; }
};

// The backend the flat interface uses: the screen backend unless a test installed another.
std::shared_ptr<CaptureBackend> current_backend();
void install_backend(std::shared_ptr<CaptureBackend> backend);
std::shared_ptr<CaptureBackend> make_screen_backend();

} // namespace velqa::hdr
