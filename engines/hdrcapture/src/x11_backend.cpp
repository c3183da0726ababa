// The X11 side of the engine: display topology from RandR (X11 has no HDR output, so every display
// reports HDR off and SDR white 1.0) and per-display frames from the root window through MIT-SHM,
// with XDamage telling a new desktop image from an unchanged one.
#include "capture_error.h"
#include "frame_source.h"

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/image.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11/shm_segment.h"

#include <xcb/damage.h>
#include <xcb/randr.h>

#include <chrono>
#include <memory>

namespace velqa::hdr {
namespace {

using x11::take_reply;

// Returns an empty string when the server gives no information, which makes the caller fall back
// to the monitor name. The length is passed explicitly because the name in the reply is not
// zero-terminated.
std::string output_name(xcb_connection_t* conn, xcb_randr_output_t output)
{
    auto r = take_reply(
        xcb_randr_get_output_info_reply(conn, xcb_randr_get_output_info(conn, output, XCB_CURRENT_TIME), nullptr));
    if (!r) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(r.get())),
                       static_cast<std::size_t>(xcb_randr_get_output_info_name_length(r.get())));
}

DisplayDescription describe(std::uint64_t index, std::string device, std::string friendly, std::int32_t x,
                            std::int32_t y, std::uint32_t w, std::uint32_t h)
{
    DisplayDescription d;
    d.device_name = std::move(device);
    // The fallback reads d.device_name because the device parameter has just been moved from.
    d.friendly_name = friendly.empty() ? d.device_name : std::move(friendly);
    d.colour_encoding = colour_encoding_name(0);
    d.colour_space = 0;
    d.colour_space_name = colour_space_name(0);
    d.index = index;
    d.x = x;
    d.y = y;
    d.width = w;
    d.height = h;
    d.sdr_white_scale = sdr_white_scale_from_level(std::nullopt);
    return d;
}

// Captures one display over its own X connection, so its damage events are not mixed with those of
// another source. Frames point into one reused buffer, which the next successful read overwrites.
class X11FrameSource final : public FrameSource {
  public:
    // Positions are narrowed to 16 bits because X image requests carry them in that width. Failing
    // to connect throws; missing shared memory or damage support only selects a slower path.
    explicit X11FrameSource(const DisplayDescription& display)
        : x_(static_cast<std::int16_t>(display.x)), y_(static_cast<std::int16_t>(display.y)), width_(display.width),
          height_(display.height)
    {
        if (!connection_.ok()) {
            throw std::runtime_error("Windows API error: cannot open the X display");
        }
        xcb_connection_t* c = connection_.get();
        if (x11::shm_available(c)) {
            segment_ = std::make_unique<x11::ShmSegment>(c, std::size_t{width_} * height_ * 4);
            if (!segment_->ok()) {
                // An unusable segment is dropped, so read_root goes straight to the plain image
                // request.
                segment_.reset();
            }
        }
        // Zero means there is no damage event to wait for. damage_ then stays 0 as well, and
        // acquire skips the wait.
        damage_event_ = x11::damage_notify_event(c);
        if (damage_event_) {
            damage_ = xcb_generate_id(c);
            // Damage is tracked on the root window, so a change on another display also counts as
            // a change here. At this report level the server sends an event when the damage goes
            // from empty to non-empty, so it must be emptied before another can arrive.
            xcb_damage_create(c, damage_, connection_.root(), XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            // xcb buffers requests; flushing makes tracking start now and not at some later
            // request.
            xcb_flush(c);
        }
        pixels_.resize(std::size_t{width_} * height_ * 4);
    }

    std::uint32_t mode_width() const override { return width_; }
    std::uint32_t mode_height() const override { return height_; }
    ContentFormat format() const override { return ContentFormat::bgra8; }
    int rotation_steps() const override { return 0; }

    // The first acquire returns an image without waiting. Later ones wait for damage, clear it and
    // then read the root window. The frame struct is filled only on success.
    AcquireStatus acquire_next_frame(std::uint32_t timeout_ms, SourceFrame& frame) override
    {
        if (xcb_connection_has_error(connection_.get())) {
            return AcquireStatus::access_lost;
        }
        // Without damage tracking every acquire is a new image.
        const bool changed =
            first_ || !damage_ ||
            x11::wait_for_event(connection_.get(), damage_event_, std::chrono::milliseconds(timeout_ms));
        // Checked again because the connection may have broken during the wait, which would
        // otherwise look like a timeout.
        if (xcb_connection_has_error(connection_.get())) {
            return AcquireStatus::access_lost;
        }
        if (!changed) {
            return AcquireStatus::timeout;
        }
        if (damage_) {
            // Damage is cleared before the pixels are read. A change that lands during the read
            // then raises a new event; clearing afterwards would lose it and leave a stale image.
            xcb_damage_subtract(connection_.get(), damage_, XCB_NONE, XCB_NONE);
        }
        if (!read_root()) {
            return AcquireStatus::access_lost;
        }
        // Cleared only after a successful read, so a failed first attempt does not make the next
        // one wait for a change.
        first_ = false;
        frame.new_image = true;
        frame.format = ContentFormat::bgra8;
        frame.width = width_;
        frame.height = height_;
        frame.pitch = std::size_t{width_} * 4;
        frame.data = pixels_.data();
        return AcquireStatus::ok;
    }

    // The frame is already a private copy, so there is nothing to give back to the server.
    AcquireStatus release_frame() override { return AcquireStatus::ok; }

  private:
    // Tries the shared segment first and falls back to an ordinary image request if that read
    // fails. Both paths end with packed rows in pixels_.
    bool read_root()
    {
        const auto width = static_cast<std::uint16_t>(width_);
        const auto height = static_cast<std::uint16_t>(height_);
        const int w = static_cast<int>(width_);
        const int h = static_cast<int>(height_);
        const std::size_t stride = std::size_t{width_} * 4;
        if (segment_ && segment_->read(connection_.root(), x_, y_, width, height)) {
            x11::copy_opaque_rows(segment_->data(), stride, pixels_.data(), stride, w, h);
            return true;
        }
        const auto image = x11::get_image(connection_.get(), connection_.root(), x_, y_, width, height);
        // The copy reads width * height * 4 bytes, so a shorter reply must be refused. At 1920 by
        // 1080 that is 8294400 bytes; an image with two bytes per pixel would hold only half.
        if (!image || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < pixels_.size()) {
            return false;
        }
        x11::copy_opaque_rows(xcb_get_image_data(image.get()), stride, pixels_.data(), stride, w, h);
        return true;
    }

    // Declared before segment_, so it is destroyed after it and the segment is torn down while the
    // connection is still open.
    x11::Connection connection_;
    std::int16_t x_;
    std::int16_t y_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::unique_ptr<x11::ShmSegment> segment_;
    xcb_damage_damage_t damage_ = 0;
    std::uint8_t damage_event_ = 0;
    bool first_ = true;
    std::vector<std::uint8_t> pixels_;
};

class X11Backend final : public CaptureBackend {
  public:
    std::vector<DisplayDescription> query_topology() override
    {
        // Each query opens its own connection, which closes on return; frame sources do not share
        // it.
        x11::Connection connection;
        if (!connection.ok()) {
            throw errors::topology("EnumDisplayMonitors failed: cannot open the X display");
        }
        xcb_connection_t* c = connection.get();
        // The argument 1 asks RandR for active monitors only.
        auto monitors =
            take_reply(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, connection.root(), 1), nullptr));
        std::vector<DisplayDescription> displays;
        // With no RandR answer, the whole root window is offered as a single display.
        if (!monitors) {
            return root_only(connection);
        }
        std::uint64_t index = 1;
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            const xcb_randr_monitor_info_t* m = it.data;
            // Skipped monitors do not use up an index, so the numbering stays contiguous from 1.
            if (m->width == 0 || m->height == 0) {
                continue;
            }
            std::string friendly = x11::atom_name(c, m->name);
            std::string device = friendly;
            // The device name comes from the monitor's first output, while the friendly name is
            // the monitor's own. A monitor without outputs uses its own name for both.
            if (xcb_randr_monitor_info_outputs_length(m) > 0) {
                device = output_name(c, xcb_randr_monitor_info_outputs(m)[0]);
            }
            if (device.empty()) {
                device = friendly;
            }
            displays.push_back(describe(index++, device, friendly, m->x, m->y, m->width, m->height));
        }
        // The same fallback covers a reply in which no monitor had a size, so the result is never
        // empty.
        return displays.empty() ? root_only(connection) : displays;
    }

    int adapter_of(const DisplayDescription&) override { return 0; }

    std::unique_ptr<FrameSource> duplicate(const DisplayDescription& display) override
    {
        return std::make_unique<X11FrameSource>(display);
    }

  private:
    // Describes the root window as display 1 at the origin. If its geometry cannot be read either,
    // no topology is left to report and the query throws.
    static std::vector<DisplayDescription> root_only(x11::Connection& connection)
    {
        auto geometry = take_reply(
            xcb_get_geometry_reply(connection.get(), xcb_get_geometry(connection.get(), connection.root()), nullptr));
        if (!geometry) {
            throw errors::topology("GetMonitorInfoW failed: cannot read the root window");
        }
        return {describe(1, "screen", "screen", 0, 0, geometry->width, geometry->height)};
    }
};

} // namespace

std::shared_ptr<CaptureBackend> make_x11_backend()
{
    return std::make_shared<X11Backend>();
}

} // namespace velqa::hdr
