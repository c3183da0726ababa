#pragma once
// An HDR capture session: one MonitorSession (duplication + conversion) per display, the monitor
// list with the virtual desktop first, the grabs of one monitor, the whole desktop or a region,
// the topology check with rebuild-and-retry, and the grab timing records.
// Thread ownership: used by one thread at a time (the caller serialises every call).

#include "capture_error.h"
#include "conversion_pipeline.h"
#include "frame_source.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velqa::hdr {

struct MonitorEntry {
    std::string id;
    std::string name;
    std::uint64_t index = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool is_virtual_desktop = false;
    bool hdr_enabled = false;
    bool hdr_supported = false;
};

struct MonitorFrameInfo {
    std::string source_format;
    std::optional<std::string> colour_encoding;
    std::string output_format = "bgra8";
    std::uint32_t adaptive_active = 0;
    float percentile_peak = 0.0f;
    std::uint64_t monitor_id = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t hdr_enabled = 0;
};

struct GrabResult {
    std::vector<std::uint8_t> pixels;
    std::vector<MonitorFrameInfo> monitors;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// One display's duplication and its frame acquisition within a deadline.
class MonitorSession {
  public:
    MonitorSession(DisplayDescription display, std::unique_ptr<FrameSource> source, bool on_shared_device);
    ~MonitorSession();
    MonitorSession(const MonitorSession&) = delete;
    MonitorSession& operator=(const MonitorSession&) = delete;

    // On success the pipeline's output holds the newest frame converted with the flag.
    void acquire(std::uint32_t timeout_ms, bool adaptive);
    MonitorFrameInfo frame_info() const;

    const DisplayDescription& display() const { return display_; }
    ConversionPipeline& pipeline() { return pipeline_; }
    bool on_shared_device() const { return on_shared_device_; }
    bool has_content() const { return has_content_; }

  private:
    void release_held_frame();

    DisplayDescription display_;
    std::unique_ptr<FrameSource> source_;
    ConversionPipeline pipeline_;
    std::uint32_t native_width_;
    std::uint32_t native_height_;
    bool on_shared_device_;
    bool has_content_ = false;
    bool frame_held_ = false;
    ContentFormat last_source_format_;
};

struct TimingRecords {
    std::uint64_t grab_count = 0;
    std::chrono::nanoseconds total_grab_time{0};
    std::optional<std::chrono::nanoseconds> first_grab;
    std::deque<std::chrono::nanoseconds> grab_durations;
    std::deque<std::chrono::nanoseconds> compose_durations;
    std::optional<std::chrono::nanoseconds> grab_mean;
    std::optional<std::chrono::nanoseconds> grab_p95;
    std::optional<std::chrono::nanoseconds> compose_mean;

    void push_grab(std::chrono::nanoseconds d);
    void push_compose(std::chrono::nanoseconds d);
    void recompute();
};
inline constexpr std::size_t kTimingHistory = 240;

class HdrCaptureSession {
  public:
    // Throws CaptureError.
    HdrCaptureSession(std::shared_ptr<CaptureBackend> backend, std::vector<DisplayDescription> displays,
                      std::int32_t default_timeout_ms);

    // Grabs with the topology check and one rebuild on lost access, size change or lost device.
    GrabResult grab(std::uint64_t monitor_id, std::uint32_t timeout_ms, bool adaptive);
    GrabResult grab_region(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                           std::uint32_t timeout_ms, bool adaptive);

    const std::vector<MonitorEntry>& monitor_list() const { return monitor_list_; }
    std::int32_t default_timeout_ms() const { return default_timeout_ms_; }
    const TimingRecords& timing() const { return timing_; }
    std::size_t monitor_session_count() const { return monitor_sessions_.size(); }

    // The grabs without the topology check, as the session assembly defines them.
    GrabResult grab_monitor_now(std::uint64_t monitor_id, std::uint32_t timeout_ms, bool adaptive);
    GrabResult grab_desktop_now(std::uint32_t timeout_ms, bool adaptive);
    GrabResult grab_region_now(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                               std::uint32_t timeout_ms, bool adaptive);

  private:
    struct Parts {
        std::vector<DisplayDescription> displays;
        std::vector<std::unique_ptr<MonitorSession>> monitor_sessions;
        std::vector<MonitorEntry> monitor_list;
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool virtual_target = false;
    };
    static Parts assemble(CaptureBackend& backend, std::vector<DisplayDescription> displays);
    void adopt(Parts parts);
    void check_topology();
    void rebuild(std::vector<DisplayDescription> displays);
    template <class Grab> GrabResult with_recovery(Grab&& grab);

    std::shared_ptr<CaptureBackend> backend_;
    std::vector<MonitorEntry> monitor_list_;
    std::vector<DisplayDescription> displays_;
    std::vector<std::unique_ptr<MonitorSession>> monitor_sessions_;
    TimingRecords timing_;
    bool virtual_target_ = false;
    std::int32_t left_ = 0;
    std::int32_t top_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::int32_t default_timeout_ms_ = 0;
};

} // namespace velqa::hdr
