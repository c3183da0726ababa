/*
 * Carries a failure from where it is thrown to the caller as an exception holding a status and a
 * finished sentence. The builders pair each text with its status, so throwing code picks a
 * situation rather than a number. The status also steers control flow: the session's recovery step
 * reads it to decide whether rebuilding the duplications and grabbing again is worthwhile.
 */
#pragma once
// The engine's one failure value: the text as the caller sees it and the status code of the flat
// interface (1 general, 2 first frame late, 3 access lost, 4 size changed, 5 missing monitor).

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velqa::hdr {

// The numbers are written out because they leave the engine as plain integers: 3, 4 and 5 equal
// HDRCAPTURE_ACCESS_LOST, HDRCAPTURE_SIZE_CHANGED and HDRCAPTURE_MISSING_MONITOR in the public
// header, so both lists must change together.
enum class Status : std::int32_t {
    ok = 0,
    failure = 1,
    first_frame_late = 2,
    access_lost = 3,
    size_changed = 4,
    missing_monitor = 5,
};

// Being a std::runtime_error, it is also caught by handlers for std::exception; code that must
// keep the status has to catch this type first, as source_call does.
class CaptureError : public std::runtime_error {
  public:
    CaptureError(Status status, const std::string& text) : std::runtime_error(text), status_(status) {}
    Status status() const { return status_; }

  private:
    Status status_;
};

// Builders of the top-level texts; inner texts come from the layer that failed.
namespace errors {
inline CaptureError topology(const std::string& inner)
{
    return {Status::failure, "failed to inspect Windows display topology: " + inner};
}
inline CaptureError monitor_lookup(const std::string& inner)
{
    return {Status::failure, "failed to resolve Windows monitor: " + inner};
}
inline CaptureError duplication(const std::string& inner)
{
    return {Status::failure, "DXGI Desktop Duplication failed: " + inner};
}
inline CaptureError conversion(const std::string& inner)
{
    return {Status::failure, "GPU HDR conversion failed: " + inner};
}
inline CaptureError missing_monitor(std::uint64_t index)
{
    return {Status::missing_monitor,
            "monitor index " + std::to_string(index) + " is not present in the current topology"};
}
inline CaptureError no_displays()
{
    return {Status::failure, "Windows reported no active displays"};
}
inline CaptureError bad_region(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h)
{
    return {Status::failure, "region Rect { x: " + std::to_string(x) + ", y: " + std::to_string(y) +
                                 ", width: " + std::to_string(w) + ", height: " + std::to_string(h) +
                                 " } is empty or lies outside the virtual desktop"};
}
inline CaptureError desktop_too_large()
{
    return {Status::failure, "virtual desktop dimensions are invalid or exceed D3D11 limits"};
}
// ms is the whole time-out the caller asked for, not what was left of it.
inline CaptureError first_frame_late(std::uint64_t index, std::uint32_t ms)
{
    return {Status::first_frame_late, "monitor " + std::to_string(index) + " did not deliver an initial frame within " +
                                          std::to_string(ms) + " ms"};
}
// Its status makes with_recovery rebuild and retry once, so a caller sees this error only when the
// retry loses access too.
inline CaptureError access_lost()
{
    return {Status::access_lost, "DXGI duplication access was lost"};
}
inline CaptureError rebuild_failed()
{
    return {Status::failure, "no capture sessions are available after a failed rebuild"};
}
// Old size first, then new; like access_lost, this status triggers a rebuild.
inline CaptureError size_changed(std::uint64_t index, std::uint32_t ow, std::uint32_t oh, std::uint32_t nw,
                                 std::uint32_t nh)
{
    return {Status::size_changed, "monitor " + std::to_string(index) + " changed dimensions from " +
                                      std::to_string(ow) + "x" + std::to_string(oh) + " to " + std::to_string(nw) +
                                      "x" + std::to_string(nh)};
}
inline CaptureError closed()
{
    return {Status::failure, "capture is closed"};
}
} // namespace errors

} // namespace velqa::hdr
