// The flat interface of the HDR capture engine. Every body is one guarded call: engine failures
// become their status and text, anything else is contained and reported as a fault.
#include "hdrcapture.h"

#include "capture_session.h"
#include "engine_frame.hpp"

#include <cstring>

// The handle callers see: a global struct that wraps the engine class of the same name and owns
// it. Most entry points that take one check both the handle and impl before use.
struct HdrCaptureSession {
    std::unique_ptr<velqa::hdr::HdrCaptureSession> impl;
};

namespace {

using velqa::engine::guarded;
using velqa::engine::write_error;
namespace hdr = velqa::hdr;

// The engine's failures carry the codes of the flat interface.
static_assert(static_cast<std::int32_t>(hdr::Status::ok) == HDRCAPTURE_OK);
static_assert(static_cast<std::int32_t>(hdr::Status::failure) == HDRCAPTURE_FAILED);
static_assert(static_cast<std::int32_t>(hdr::Status::first_frame_late) == HDRCAPTURE_FIRST_FRAME_LATE);
static_assert(static_cast<std::int32_t>(hdr::Status::access_lost) == HDRCAPTURE_ACCESS_LOST);
static_assert(static_cast<std::int32_t>(hdr::Status::size_changed) == HDRCAPTURE_SIZE_CHANGED);
static_assert(static_cast<std::int32_t>(hdr::Status::missing_monitor) == HDRCAPTURE_MISSING_MONITOR);

// Shared by the system-wide list and the session's list. Fields are assigned one by one instead of
// replacing the whole struct, which is what leaves the tail bytes alone.
void write_entry(VqHdrMonitor& out, std::uint64_t index, std::int32_t x, std::int32_t y, std::uint32_t w,
                 std::uint32_t h, bool is_desktop, bool hdr_enabled, bool hdr_supported)
{
    // Bytes 27-31 stay as the caller left them.
    out.index = index;
    out.left = x;
    out.top = y;
    out.width = w;
    out.height = h;
    out.is_virtual_desktop = is_desktop ? 1 : 0;
    out.hdr_enabled = hdr_enabled ? 1 : 0;
    out.hdr_supported = hdr_supported ? 1 : 0;
}

// Runs an engine operation; its CaptureError becomes the status and the buffer's text.
template <class Work> std::int32_t run_status(char* err, std::size_t err_len, Work&& work)
{
    try {
        work();
        return HDRCAPTURE_OK;
    } catch (const hdr::CaptureError& e) {
        // Only CaptureError stops here. Any other exception travels on to the guarded call around
        // the operation.
        write_error(err, err_len, e.what());
        // The plain cast relies on the static assertions above, which tie these Status values to
        // the codes of the flat interface.
        return static_cast<std::int32_t>(e.status());
    }
}

// Copies a grab result into arrays made with new[] that the caller then owns and gives back
// through hdrcapture_frame_free. With a null frame the grab has still run, but its result is
// dropped.
void fill_frame(VqHdrFrame* frame, hdr::GrabResult&& result)
{
    if (!frame) {
        return;
    }
    // The result is assembled in a local and assigned at the end, so an allocation that throws
    // leaves the caller's struct as it was.
    VqHdrFrame out{};
    out.width = result.width;
    out.height = result.height;
    // An empty result keeps the null pointer and zero length from the initialiser; the freeing
    // function expects pointer and length to go together like this.
    if (!result.pixels.empty()) {
        auto pixels = std::make_unique<std::uint8_t[]>(result.pixels.size());
        std::memcpy(pixels.get(), result.pixels.data(), result.pixels.size());
        out.pixels_len = result.pixels.size();
        out.pixels = pixels.release();
    }
    if (!result.monitors.empty()) {
        auto entries = std::make_unique<VqHdrFrameMonitor[]>(result.monitors.size());
        for (std::size_t i = 0; i < result.monitors.size(); ++i) {
            const hdr::MonitorFrameInfo& info = result.monitors[i];
            entries[i] = {};
            entries[i].index = info.monitor_id;
            entries[i].adaptive_active = info.adaptive_active ? 1 : 0;
            // The peak has meaning only when the adaptive curve was used, so it is reported as
            // zero otherwise.
            entries[i].percentile_peak = info.adaptive_active ? info.percentile_peak : 0.0f;
        }
        out.monitor_count = result.monitors.size();
        out.monitors = entries.release();
    }
    *frame = out;
}

// A negative timeout selects the session's default, while zero is passed on as a real timeout of
// zero.
std::uint32_t effective_timeout(const hdr::HdrCaptureSession& session, std::int64_t timeout_ms)
{
    if (timeout_ms < 0) {
        return static_cast<std::uint32_t>(session.default_timeout_ms());
    }
    // Only the low 32 bits are kept, so 4294967297 becomes 1.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(timeout_ms) & 0xFFFFFFFFu);
}

} // namespace

extern "C" {

// Needs no session and reads the topology afresh on each call. At most capacity entries are
// written, but count receives the full number, so a caller can pass a null array first to learn
// the size. Returns 1 on success and 0 on failure.
uint8_t hdrcapture_list_monitors(VqHdrMonitor* monitors, size_t capacity, size_t* count, char* err, size_t err_len)
{
    return guarded<uint8_t>(0, err, err_len, [&]() -> uint8_t {
        std::vector<hdr::DisplayDescription> displays;
        const std::int32_t status =
            run_status(err, err_len, [&] { displays = hdr::current_backend()->query_topology(); });
        if (status != HDRCAPTURE_OK) {
            return 0;
        }
        if (monitors) {
            for (std::size_t i = 0; i < std::min(capacity, displays.size()); ++i) {
                const auto& d = displays[i];
                write_entry(monitors[i], d.index, d.x, d.y, d.width, d.height, false, d.advanced_colour_enabled,
                            d.advanced_colour_supported);
            }
        }
        if (count) {
            *count = displays.size();
        }
        return 1;
    });
}

// Creates a handle that the caller must return through hdrcapture_session_free. The code output is
// written only when a CaptureError stops the creation; success leaves it untouched.
HdrCaptureSession* hdrcapture_session_new(int32_t default_timeout_ms, char* err, size_t err_len, int32_t* code)
{
    return guarded<HdrCaptureSession*>(nullptr, err, err_len, [&]() -> HdrCaptureSession* {
        auto handle = std::make_unique<HdrCaptureSession>();
        const std::int32_t status = run_status(err, err_len, [&] {
            auto backend = hdr::current_backend();
            // The session starts from the displays found here, queried from the same backend
            // object it will capture with.
            auto displays = backend->query_topology();
            handle->impl = std::make_unique<hdr::HdrCaptureSession>(backend, std::move(displays), default_timeout_ms);
        });
        if (status != HDRCAPTURE_OK) {
            if (code) {
                *code = status;
            }
            // The unique pointer destroys the half-built handle on this path.
            return nullptr;
        }
        return handle.release();
    });
}

// Returns the full number of entries even when capacity is smaller, and 0 for a null session.
// There is no error buffer, so that 0 comes without a text.
size_t hdrcapture_session_monitors(const HdrCaptureSession* session, VqHdrMonitor* monitors, size_t capacity)
{
    return guarded<size_t>(0, [&]() -> size_t {
        if (!session || !session->impl) {
            return 0;
        }
        const auto& list = session->impl->monitor_list();
        if (monitors) {
            for (std::size_t i = 0; i < std::min(capacity, list.size()); ++i) {
                const auto& m = list[i];
                write_entry(monitors[i], m.index, m.x, m.y, m.width, m.height, m.is_virtual_desktop, m.hdr_enabled,
                            m.hdr_supported);
            }
        }
        return list.size();
    });
}

// A null session is answered with the closed error's text, and any nonzero adaptive value turns
// the adaptive curve on. The frame is written only after the grab succeeds.
int32_t hdrcapture_session_grab(HdrCaptureSession* session, uint64_t monitor_index, int64_t timeout_ms,
                                uint8_t adaptive, VqHdrFrame* frame, char* err, size_t err_len)
{
    return guarded<int32_t>(HDRCAPTURE_FAILED, err, err_len, [&]() -> int32_t {
        if (!session || !session->impl) {
            write_error(err, err_len, hdr::errors::closed().what());
            return HDRCAPTURE_FAILED;
        }
        return run_status(err, err_len, [&] {
            auto& s = *session->impl;
            fill_frame(frame, s.grab(monitor_index, effective_timeout(s, timeout_ms), adaptive != 0));
        });
    });
}

// Works like the single-monitor grab but takes a rectangle. Its left and top are signed because
// display positions can be negative.
int32_t hdrcapture_session_grab_region(HdrCaptureSession* session, int32_t left, int32_t top, uint32_t width,
                                       uint32_t height, int64_t timeout_ms, uint8_t adaptive, VqHdrFrame* frame,
                                       char* err, size_t err_len)
{
    return guarded<int32_t>(HDRCAPTURE_FAILED, err, err_len, [&]() -> int32_t {
        if (!session || !session->impl) {
            write_error(err, err_len, hdr::errors::closed().what());
            return HDRCAPTURE_FAILED;
        }
        return run_status(err, err_len, [&] {
            auto& s = *session->impl;
            fill_frame(frame, s.grab_region(left, top, width, height, effective_timeout(s, timeout_ms), adaptive != 0));
        });
    });
}

// Frees the arrays but not the struct, which belongs to the caller.
void hdrcapture_frame_free(VqHdrFrame* frame)
{
    guarded<int>(0, [&] {
        if (!frame) {
            return 0;
        }
        if (frame->pixels && frame->pixels_len) {
            delete[] frame->pixels;
        }
        if (frame->monitors && frame->monitor_count) {
            delete[] frame->monitors;
        }
        // Clearing the fields makes a second call on the same struct do nothing.
        frame->pixels = nullptr;
        frame->pixels_len = 0;
        frame->monitors = nullptr;
        frame->monitor_count = 0;
        return 0;
    });
}

void hdrcapture_session_free(HdrCaptureSession* session)
{
    guarded<int>(0, [&] {
        // Deleting the handle also destroys the engine session it owns; a null handle is a no-op.
        delete session;
        return 0;
    });
}

} // extern "C"
