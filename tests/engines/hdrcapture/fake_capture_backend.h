/*
 * Replaces real displays with data held in one FakeState, which the test, the backend and the
 * frame sources share through a shared_ptr. A test fills the state, often with the two display
 * builders at the end, and installs a backend over it; the backend answers topology queries from
 * it and makes frame sources that refer to a display by position. Since the state is read on every
 * call, a test can change errors, pixels or scripts after capture has begun. Displays must not be
 * removed or reordered while a source refers to them.
 */
#pragma once
// A scripted stand-in for the system side of the HDR engine: displays with chosen formats,
// rotations and adapters, and per-display acquire outcomes (new image, no change, lost access,
// a resized frame).

#include "capture_error.h"
#include "frame_source.h"

#include <bit>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

namespace velqa::hdr::test {

// Each value is turned into an acquire status below: unchanged is reported as a timeout, while
// image and resized both return ok.
enum class Outcome { image, unchanged, access_lost, resized };

// The native size is kept apart from the size in the description, and setting a rotation swaps
// neither. A test that turns a display sets both sizes itself.
struct FakeDisplay {
    DisplayDescription description;
    int adapter = 0;
    int rotation = 0;
    ContentFormat format = ContentFormat::bgra8;
    std::uint32_t native_width = 0;
    std::uint32_t native_height = 0;
    // Must hold at least pitch times native_height bytes, with 4 bytes a pixel, or 8 for rgba16f,
    // because frames hand out the bare pointer.
    std::vector<std::uint8_t> pixels; // packed native rows
    // Each acquire takes one entry from the front.
    std::deque<Outcome> script;       // empty: a new image
};

struct FakeState {
    std::vector<FakeDisplay> displays;
    // Empty means the query succeeds; otherwise the text ends the thrown message.
    std::string topology_error;
    std::string duplicate_error; // set: every duplication fails with it
    // Counts attempts, including those that then fail.
    int duplications = 0;
};

// Repacks a float as a 16-bit half by moving the sign, rebiasing the exponent and cutting the
// mantissa. For 1.0f the biased exponent 127 becomes 15, giving 15 << 10 = 0x3C00.
inline std::uint16_t float_to_half(float f)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
    const std::uint32_t mantissa = bits & 0x7FFFFFu;
    // Magnitudes under 2^-14 become zero with their sign kept; no subnormal halves are made.
    if (exponent <= 0) {
        return static_cast<std::uint16_t>(sign);
    }
    // Magnitudes from 65536 up no longer fit the five exponent bits and become infinity.
    if (exponent >= 31) {
        return static_cast<std::uint16_t>(sign | 0x7C00u);
    }
    // Dropping the low 13 mantissa bits rounds towards zero. Values such as 0.5, 2 and 4 lose
    // nothing, so tests can expect them back exactly.
    return static_cast<std::uint16_t>(sign | (static_cast<std::uint32_t>(exponent) << 10) | (mantissa >> 13));
}

// The mode is copied at construction but each frame is described from the live display, so
// changing a display afterwards makes its frames disagree with the mode, as a real mode change
// would.
class FakeFrameSource final : public FrameSource {
  public:
    FakeFrameSource(std::shared_ptr<FakeState> state, std::size_t slot) : state_(std::move(state)), slot_(slot)
    {
        const FakeDisplay& d = display();
        width_ = d.native_width;
        height_ = d.native_height;
        format_ = d.format;
        rotation_ = d.rotation;
    }
    std::uint32_t mode_width() const override { return width_; }
    std::uint32_t mode_height() const override { return height_; }
    ContentFormat format() const override { return format_; }
    int rotation_steps() const override { return rotation_; }

    AcquireStatus acquire_next_frame(std::uint32_t, SourceFrame& frame) override
    {
        FakeDisplay& d = display();
        Outcome next = Outcome::image;
        if (!d.script.empty()) {
            next = d.script.front();
            d.script.pop_front();
        }
        // Lost access and timeout both return before the frame is touched, so the caller's record
        // keeps what it held.
        if (next == Outcome::access_lost) {
            return AcquireStatus::access_lost;
        }
        if (next == Outcome::unchanged) {
            return AcquireStatus::timeout;
        }
        frame.new_image = true;
        frame.format = d.format;
        // A resized frame claims one column more than the display has, for example 5 instead of 4,
        // while pitch and data still describe the native image.
        frame.width = d.native_width + (next == Outcome::resized ? 1 : 0);
        frame.height = d.native_height;
        frame.pitch = std::size_t{d.native_width} * (d.format == ContentFormat::rgba16f ? 8 : 4);
        // Borrowed from the display: the pointer holds only until its pixels are resized or the
        // display is destroyed.
        frame.data = d.pixels.data();
        return AcquireStatus::ok;
    }
    AcquireStatus release_frame() override { return AcquireStatus::ok; }

  private:
    FakeDisplay& display() { return state_->displays.at(slot_); }
    std::shared_ptr<FakeState> state_;
    std::size_t slot_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    ContentFormat format_ = ContentFormat::bgra8;
    int rotation_ = 0;
};

class FakeBackend final : public CaptureBackend {
  public:
    explicit FakeBackend(std::shared_ptr<FakeState> state) : state_(std::move(state)) {}
    std::vector<DisplayDescription> query_topology() override
    {
        if (!state_->topology_error.empty()) {
            throw CaptureError(Status::failure,
                               "failed to inspect Windows display topology: " + state_->topology_error);
        }
        std::vector<DisplayDescription> out;
        for (const auto& d : state_->displays) {
            out.push_back(d.description);
        }
        return out;
    }
    int adapter_of(const DisplayDescription& display) override
    {
        // Displays are matched by their index field, not by their place in the list, so the two
        // may differ.
        for (const auto& d : state_->displays) {
            if (d.description.index == display.index) {
                return d.adapter;
            }
        }
        return 0;
    }
    std::unique_ptr<FrameSource> duplicate(const DisplayDescription& display) override
    {
        ++state_->duplications;
        if (!state_->duplicate_error.empty()) {
            throw std::runtime_error(state_->duplicate_error);
        }
        for (std::size_t i = 0; i < state_->displays.size(); ++i) {
            if (state_->displays[i].description.index == display.index) {
                // The source keeps the position found here and a share of the state, so it can
                // outlive the backend.
                return std::make_unique<FakeFrameSource>(state_, i);
            }
        }
        throw std::runtime_error("Failed to find DXGI output for the specified monitor");
    }

  private:
    std::shared_ptr<FakeState> state_;
};

// A display of solid BGRA colour; index is 1-based.
inline FakeDisplay solid_display(std::uint64_t index, std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h,
                                 std::uint32_t bgra)
{
    FakeDisplay d;
    d.description.device_name = "DISPLAY" + std::to_string(index);
    d.description.friendly_name = "Display " + std::to_string(index);
    d.description.index = index;
    d.description.x = x;
    d.description.y = y;
    d.description.width = w;
    d.description.height = h;
    d.native_width = w;
    d.native_height = h;
    d.pixels.resize(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
        // Copies the integer in memory order, so on a little-endian machine 0xFF112233 becomes 33
        // 22 11 FF: blue, green, red, alpha.
        std::memcpy(d.pixels.data() + i * 4, &bgra, 4);
    }
    return d;
}

// A half-float scRGB display whose every pixel is rgb (alpha 1).
inline FakeDisplay hdr_display(std::uint64_t index, std::uint32_t w, std::uint32_t h, float r, float g, float b)
{
    // The builder sets the description and sizes; its 4-byte pixels are then replaced by 8-byte
    // ones.
    FakeDisplay d = solid_display(index, 0, 0, w, h, 0);
    d.format = ContentFormat::rgba16f;
    d.description.advanced_colour_enabled = true;
    d.description.advanced_colour_supported = true;
    d.pixels.resize(std::size_t{w} * h * 8);
    const std::uint16_t px[4] = {float_to_half(r), float_to_half(g), float_to_half(b), float_to_half(1.0f)};
    for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
        std::memcpy(d.pixels.data() + i * 8, px, 8);
    }
    return d;
}

} // namespace velqa::hdr::test
