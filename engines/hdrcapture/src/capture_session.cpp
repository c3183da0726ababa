/*
 * Captures displays through one duplication each and delivers packed BGRA pixels for a monitor,
 * the whole desktop or a region. A public grab first compares the current topology with the one in
 * use, rebuilds on a difference, then runs the actual grab and retries it once after a recoverable
 * failure. Each display's session waits for a frame, converts it and keeps the converted image, so
 * an unchanged screen can be served again. Desktop grabs, and regions that no single display
 * contains, are composed on the CPU from those images. Durations of successful grabs and of
 * composing go into a bounded history.
 */
#include "capture_session.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace velqa::hdr {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

// Read as a little-endian word, this lies in memory as the bytes 00 00 00 FF, which lets a whole
// pixel be filled at once.
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u; // B, G, R = 0, A = 255

nanoseconds since(Clock::time_point start)
{
    return std::chrono::duration_cast<nanoseconds>(Clock::now() - start);
}

// Rounds down to whole milliseconds, so 0.9 ms left gives 0, which turns the next acquire into a
// poll. The cap keeps a distant deadline from wrapping in 32 bits.
std::uint32_t remaining_ms(Clock::time_point deadline)
{
    const auto now = Clock::now();
    if (now >= deadline) {
        return 0;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    return static_cast<std::uint32_t>(std::min<std::int64_t>(ms, 0xFFFFFFFF));
}

// Runs a call into the frame source; its own failures become duplication errors.
template <class Call> auto source_call(Call&& call)
{
    try {
        return call();
    } catch (const CaptureError&) {
        // Must come before the std::exception handler: CaptureError derives from it, and wrapping
        // it there would replace its status with the general one and so disable recovery.
        throw;
    } catch (const std::exception& e) {
        throw errors::duplication(e.what());
    }
}

// Copies rows of a packed BGRA image into a packed BGRA target at an offset.
void blit(const std::uint8_t* src, std::uint32_t src_width, std::uint32_t rows, std::uint32_t src_x,
          std::uint32_t src_y, std::uint32_t copy_width, std::uint8_t* dst, std::uint32_t dst_width,
          std::uint32_t dst_x, std::uint32_t dst_y)
{
    // Offsets and widths count pixels, times 4 for bytes. The widening to size_t comes before the
    // multiplication so that large images do not overflow 32 bits. Nothing is clipped here:
    // callers must pass a rectangle that fits both images.
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::memcpy(dst + (static_cast<std::size_t>(dst_y + r) * dst_width + dst_x) * 4,
                    src + (static_cast<std::size_t>(src_y + r) * src_width + src_x) * 4,
                    static_cast<std::size_t>(copy_width) * 4);
    }
}

std::optional<nanoseconds> mean_of(const std::deque<nanoseconds>& list)
{
    if (list.empty()) {
        return std::nullopt;
    }
    const auto sum = std::accumulate(list.begin(), list.end(), nanoseconds{0});
    return nanoseconds{sum.count() / static_cast<std::int64_t>(list.size())};
}

// Drops the oldest entry first, so the list never grows past kTimingHistory and the averages
// follow recent grabs.
void push_bounded(std::deque<nanoseconds>& list, nanoseconds d)
{
    if (list.size() >= kTimingHistory) {
        list.pop_front();
    }
    list.push_back(d);
}

} // namespace

// The count, the total and the first duration cover the whole life of the records, while the mean
// and percentile see only the bounded window.
void TimingRecords::push_grab(nanoseconds d)
{
    ++grab_count;
    total_grab_time += d;
    if (!first_grab) {
        first_grab = d;
    }
    push_bounded(grab_durations, d);
    recompute();
}

void TimingRecords::push_compose(nanoseconds d)
{
    push_bounded(compose_durations, d);
    recompute();
}

void TimingRecords::recompute()
{
    grab_mean = mean_of(grab_durations);
    compose_mean = mean_of(compose_durations);
    grab_p95.reset();
    if (!grab_durations.empty()) {
        // Sorts a copy, because the original must stay in order of age for pop_front to remove the
        // oldest.
        std::vector<nanoseconds> sorted(grab_durations.begin(), grab_durations.end());
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        // Nearest-rank percentile: 95% of n rounded up, then made zero-based. With n = 20, (1900 +
        // 99) / 100 = 19, so index 18, the second largest; with n = 1 it is index 0.
        grab_p95 = sorted[(95 * n + 99) / 100 - 1];
    }
}

// ---- one display ----

MonitorSession::MonitorSession(DisplayDescription display, std::unique_ptr<FrameSource> source, bool on_shared_device)
    : display_(std::move(display)), source_(std::move(source)),
      pipeline_(source_->mode_width(), source_->mode_height(), source_->rotation_steps(), display_.sdr_white_scale),
      native_width_(source_->mode_width()), native_height_(source_->mode_height()), on_shared_device_(on_shared_device),
      last_source_format_(source_->format())
{
}

MonitorSession::~MonitorSession()
{
    // A frame can still be held here when acquire threw between taking it and releasing it, for
    // example on a size change. Exceptions are swallowed because one leaving a destructor would
    // end the process.
    if (frame_held_) {
        try {
            source_->release_frame();
        } catch (...) {
            // a failed release at the end of the duplication changes nothing
        }
    }
}

void MonitorSession::release_held_frame()
{
    if (!frame_held_) {
        return;
    }
    const AcquireStatus status = source_call([&] { return source_->release_frame(); });
    // Cleared before the status is examined, so a lost duplication is not released a second time
    // by the destructor. If the call itself throws, the flag stays set and the release is tried
    // again later.
    frame_held_ = false;
    if (status == AcquireStatus::access_lost) {
        throw errors::access_lost();
    }
}

// Leaves the pipeline holding a rendered image or throws. A first grab needs a real image before
// the deadline; later ones may fall back on the image already loaded.
void MonitorSession::acquire(std::uint32_t timeout_ms, bool adaptive)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const std::uint32_t remaining = remaining_ms(deadline);
        // Desktop Duplication demands that the previous frame be released before the next is
        // acquired. This normally finds nothing to do, and matters after an earlier call threw
        // with a frame in hand.
        release_held_frame();
        SourceFrame frame;
        const AcquireStatus status = source_call([&] { return source_->acquire_next_frame(remaining, frame); });
        if (status == AcquireStatus::access_lost) {
            throw errors::access_lost();
        }
        if (status == AcquireStatus::timeout) {
            // A still screen produces no new frames, so a time-out is normal once there is content
            // and the old image is reused. Without content there is nothing to show.
            if (has_content_) {
                break;
            }
            throw errors::first_frame_late(display_.index, timeout_ms);
        }
        frame_held_ = true;
        if (frame.new_image) {
            // Checked before loading because the pipeline was built for the native size; the
            // resulting error makes the session build new ones.
            if (frame.width != native_width_ || frame.height != native_height_) {
                throw errors::size_changed(display_.index, native_width_, native_height_, frame.width, frame.height);
            }
            last_source_format_ = frame.format;
            pipeline_.load(frame);
            pipeline_.render(adaptive);
            has_content_ = true;
        }
        release_held_frame();
        // A frame may carry no new image, such as one for a pointer movement. With earlier content
        // that is good enough; without it the loop waits on for the rest of the time-out.
        if (frame.new_image || has_content_) {
            break;
        }
        if (Clock::now() >= deadline) {
            throw errors::first_frame_late(display_.index, timeout_ms);
        }
    }
    // Runs after the frame is released, so it works from what load kept. It also applies this
    // call's adaptive choice to an image reused from an earlier grab.
    pipeline_.render(adaptive);
}

// Position and size come from the display description, the format from the last frame that had an
// image, and the adaptive values from the pipeline as acquire left it.
MonitorFrameInfo MonitorSession::frame_info() const
{
    MonitorFrameInfo info;
    info.source_format = content_format_name(last_source_format_);
    info.colour_encoding = display_.colour_encoding;
    info.adaptive_active = pipeline_.adaptive_active() ? 1 : 0;
    info.percentile_peak = pipeline_.percentile_peak();
    info.monitor_id = display_.index;
    info.x = display_.x;
    info.y = display_.y;
    info.width = display_.width;
    info.height = display_.height;
    info.hdr_enabled = display_.advanced_colour_enabled ? 1 : 0;
    return info;
}

// ---- the session ----

HdrCaptureSession::HdrCaptureSession(std::shared_ptr<CaptureBackend> backend, std::vector<DisplayDescription> displays,
                                     std::int32_t default_timeout_ms)
    : backend_(std::move(backend)), default_timeout_ms_(default_timeout_ms)
{
    adopt(assemble(*backend_, std::move(displays)));
}

// Builds everything into a separate Parts and leaves the members alone, so a throw halfway never
// installs a partial set of displays.
HdrCaptureSession::Parts HdrCaptureSession::assemble(CaptureBackend& backend, std::vector<DisplayDescription> displays)
{
    if (displays.empty()) {
        throw errors::no_displays();
    }
    std::int64_t left = INT64_MAX;
    std::int64_t top = INT64_MAX;
    std::int64_t right = INT64_MIN;
    std::int64_t bottom = INT64_MIN;
    // Finds the bounding box in 64 bits, as position plus size can exceed 32. A 1920-wide display
    // at x = -1920 beside a 2560-wide one at 0 gives left -1920, right 2560 and width 4480.
    for (const DisplayDescription& d : displays) {
        left = std::min<std::int64_t>(left, d.x);
        top = std::min<std::int64_t>(top, d.y);
        right = std::max<std::int64_t>(right, std::int64_t{d.x} + d.width);
        bottom = std::max<std::int64_t>(bottom, std::int64_t{d.y} + d.height);
    }
    const std::int64_t width = right - left;
    const std::int64_t height = bottom - top;
    if (width < 1 || width > 0xFFFFFFFF || height < 1 || height > 0xFFFFFFFF) {
        throw errors::desktop_too_large();
    }
    Parts parts;
    parts.left = static_cast<std::int32_t>(left);
    parts.top = static_cast<std::int32_t>(top);
    parts.width = static_cast<std::uint32_t>(width);
    parts.height = static_cast<std::uint32_t>(height);
    // The first display's adapter is the reference; one display on another adapter is enough to
    // turn virtual_target off.
    const int shared_adapter = backend.adapter_of(displays.front());
    bool all_shared = true;
    MonitorEntry desktop{"VIRTUAL_DESKTOP", "Virtual desktop", 0,    parts.left, parts.top,
                         parts.width,       parts.height,      true, false,      false};
    std::vector<MonitorEntry> entries;
    for (const DisplayDescription& d : displays) {
        const bool shared = backend.adapter_of(d) == shared_adapter;
        all_shared = all_shared && shared;
        auto source = source_call([&] { return backend.duplicate(d); });
        parts.monitor_sessions.push_back(std::make_unique<MonitorSession>(d, std::move(source), shared));
        desktop.hdr_enabled = desktop.hdr_enabled || d.advanced_colour_enabled;
        desktop.hdr_supported = desktop.hdr_supported || d.advanced_colour_supported;
        entries.push_back({d.device_name, d.friendly_name, d.index, d.x, d.y, d.width, d.height, false,
                           d.advanced_colour_enabled, d.advanced_colour_supported});
    }
    parts.virtual_target = all_shared;
    // Added after the loop because its HDR flags are gathered there: the desktop counts as HDR
    // when at least one display does. It must stay first, since callers expect entry 0 to be the
    // virtual desktop.
    parts.monitor_list.push_back(desktop);
    parts.monitor_list.insert(parts.monitor_list.end(), entries.begin(), entries.end());
    // Moved last, as the loop above still reads the list. The stored copy is what check_topology
    // later compares against.
    parts.displays = std::move(displays);
    return parts;
}

void HdrCaptureSession::adopt(Parts parts)
{
    displays_ = std::move(parts.displays);
    monitor_sessions_ = std::move(parts.monitor_sessions);
    monitor_list_ = std::move(parts.monitor_list);
    left_ = parts.left;
    top_ = parts.top;
    width_ = parts.width;
    height_ = parts.height;
    virtual_target_ = parts.virtual_target;
}

// If assemble throws, the session stays empty. The next grab then finds a difference from the
// empty list and tries again, unless no displays are reported, in which case a desktop grab ends
// in rebuild_failed.
void HdrCaptureSession::rebuild(std::vector<DisplayDescription> displays)
{
    TimingRecords kept = std::move(timing_);
    timing_ = {};
    // The old duplications go first: a display can be duplicated only once at a time.
    adopt({});
    adopt(assemble(*backend_, std::move(displays)));
    timing_ = std::move(kept);
}

void HdrCaptureSession::check_topology()
{
    std::vector<DisplayDescription> now = backend_->query_topology();
    // Compares element by element, so a changed order of displays also counts as a new topology.
    if (now == displays_) {
        return;
    }
    rebuild(std::move(now));
}

// Runs the grab at most twice, so the callable must be repeatable. A failure in the rebuild or in
// the second attempt goes to the caller.
template <class Grab> GrabResult HdrCaptureSession::with_recovery(Grab&& grab)
{
    const auto start = Clock::now();
    check_topology();
    GrabResult result;
    try {
        result = grab();
    } catch (const CaptureError& e) {
        const bool rebuild_now = e.status() == Status::access_lost || e.status() == Status::size_changed;
        // Other errors are retried only if the graphics device is gone, since that can surface as
        // an ordinary failure anywhere in the grab.
        if (!rebuild_now && !backend_->device_removed()) {
            throw;
        }
        rebuild(backend_->query_topology());
        result = grab();
    }
    // Reached only on success; the time includes the topology check and a rebuild, if there was
    // one.
    timing_.push_grab(since(start));
    return result;
}

GrabResult HdrCaptureSession::grab(std::uint64_t monitor_id, std::uint32_t timeout_ms, bool adaptive)
{
    return with_recovery([&] { return grab_monitor_now(monitor_id, timeout_ms, adaptive); });
}

GrabResult HdrCaptureSession::grab_region(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t timeout_ms, bool adaptive)
{
    return with_recovery([&] { return grab_region_now(x, y, width, height, timeout_ms, adaptive); });
}

GrabResult HdrCaptureSession::grab_monitor_now(std::uint64_t monitor_id, std::uint32_t timeout_ms, bool adaptive)
{
    if (monitor_id == 0) {
        return grab_desktop_now(timeout_ms, adaptive);
    }
    auto it = std::find_if(monitor_sessions_.begin(), monitor_sessions_.end(),
                           [&](const auto& m) { return m->display().index == monitor_id; });
    if (it == monitor_sessions_.end()) {
        throw errors::missing_monitor(monitor_id);
    }
    MonitorSession& monitor = **it;
    // Here the compose time includes waiting for the frame; the desktop and region paths start
    // their clock after acquire.
    const auto start = Clock::now();
    monitor.acquire(timeout_ms, adaptive);
    GrabResult result;
    result.pixels = monitor.pipeline().read_back();
    result.monitors.push_back(monitor.frame_info());
    result.width = monitor.display().width;
    result.height = monitor.display().height;
    timing_.push_compose(since(start));
    return result;
}

GrabResult HdrCaptureSession::grab_desktop_now(std::uint32_t timeout_ms, bool adaptive)
{
    if (monitor_sessions_.empty()) {
        throw errors::rebuild_failed();
    }
    // All displays are acquired before composing starts, one after another and each with the full
    // time-out: three still displays at 100 ms can take about 300 ms.
    for (auto& monitor : monitor_sessions_) {
        monitor->acquire(timeout_ms, adaptive);
    }
    const auto start = Clock::now();
    const std::uint64_t pixels = std::uint64_t{width_} * height_;
    // Without one device for all displays every display is read back and composed here; the
    // limit keeps the buffer's byte count inside what the frame record can describe safely.
    if (!virtual_target_ && pixels > 0x3FFFFFFFu) {
        throw errors::desktop_too_large();
    }
    GrabResult result;
    result.width = width_;
    result.height = height_;
    result.pixels.resize(pixels * 4);
    // Displays of different sizes leave gaps in the bounding box. With tops aligned, a 1920x1080
    // display beside a 2560x1440 one leaves 1920x360 pixels uncovered, which stay opaque black.
    std::fill_n(reinterpret_cast<std::uint32_t*>(result.pixels.data()), pixels, kOpaqueBlack);
    for (auto& monitor : monitor_sessions_) {
        const DisplayDescription& d = monitor->display();
        // Desktop coordinates may be negative, buffer offsets may not. With left_ = -1920, the
        // display at -1920 lands at column 0 and the one at 0 at column 1920.
        const std::int64_t ox = std::int64_t{d.x} - left_;
        const std::int64_t oy = std::int64_t{d.y} - top_;
        if (ox < 0 || oy < 0) {
            throw errors::desktop_too_large();
        }
        const ConversionPipeline& p = monitor->pipeline();
        // Takes the smaller of the described and the converted size, so the copy neither reads
        // past the image nor spills over the display's rectangle. Where displays overlap, the
        // later one in the list wins.
        const std::uint32_t rows = std::min(d.height, p.output_height());
        const std::uint32_t cols = std::min(d.width, p.output_width());
        blit(p.output().data(), p.output_width(), rows, 0, 0, cols, result.pixels.data(), width_,
             static_cast<std::uint32_t>(ox), static_cast<std::uint32_t>(oy));
        result.monitors.push_back(monitor->frame_info());
    }
    timing_.push_compose(since(start));
    return result;
}

GrabResult HdrCaptureSession::grab_region_now(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                                              std::uint32_t timeout_ms, bool adaptive)
{
    // Edges are exclusive and computed in 64 bits, so a huge width cannot wrap round and pass the
    // check. On a desktop ending at 2560, x = 2460 accepts width 100 and rejects 101.
    const std::int64_t right = std::int64_t{x} + width;
    const std::int64_t bottom = std::int64_t{y} + height;
    if (width == 0 || height == 0 || x < left_ || y < top_ || right > std::int64_t{left_} + width_ ||
        bottom > std::int64_t{top_} + height_) {
        throw errors::bad_region(x, y, width, height);
    }
    // A region that lies wholly in one display needs only that display's frame, which avoids
    // waiting for the others; the first match is used.
    for (auto& monitor : monitor_sessions_) {
        const DisplayDescription& d = monitor->display();
        const bool inside =
            x >= d.x && y >= d.y && right <= std::int64_t{d.x} + d.width && bottom <= std::int64_t{d.y} + d.height;
        if (!inside) {
            continue;
        }
        monitor->acquire(timeout_ms, adaptive);
        const auto start = Clock::now();
        const ConversionPipeline& p = monitor->pipeline();
        GrabResult result;
        result.width = width;
        result.height = height;
        result.pixels.resize(std::size_t{width} * height * 4);
        blit(p.output().data(), p.output_width(), height, static_cast<std::uint32_t>(x - d.x),
             static_cast<std::uint32_t>(y - d.y), width, result.pixels.data(), width, 0, 0);
        result.monitors.push_back(monitor->frame_info());
        timing_.push_compose(since(start));
        return result;
    }
    // The region crosses displays or touches a gap, so the whole desktop is composed and then
    // cropped. With left_ = -1920, a region at x = -100 starts at column 1820.
    GrabResult desktop = grab_desktop_now(timeout_ms, adaptive);
    GrabResult result;
    result.width = width;
    result.height = height;
    result.pixels.resize(std::size_t{width} * height * 4);
    blit(desktop.pixels.data(), desktop.width, height, static_cast<std::uint32_t>(x - left_),
         static_cast<std::uint32_t>(y - top_), width, result.pixels.data(), width, 0, 0);
    // Lists every display of the desktop grab, including those the region does not touch.
    result.monitors = std::move(desktop.monitors);
    return result;
}

} // namespace velqa::hdr
