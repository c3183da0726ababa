// One stitching session: the long image grown from the frames submitted so far.
#pragma once

#include "session_state.hpp"
#include "stitch_error.hpp"

#include <cstddef>
#include <cstdint>
#include <variant>

namespace velqa::longstitch {

struct StepResult {
    PlacementStep step;
    std::uint64_t height = 0;
};

class StitchSession {
  public:
    // Throws nothing; the caller has checked the frame size (see frame_bytes).
    explicit StitchSession(const SessionConfig& config) : state_(config) {}

    // width x height x 4, or an InvalidFrame error when it does not fit in memory sizes.
    static std::variant<std::size_t, StitchError> frame_bytes(std::uint32_t width, std::uint32_t height);

    // A placed step, or NoOverlap / InvalidFrame.
    std::variant<StepResult, StitchError> submit(const std::uint8_t* bgra, std::size_t length,
                                                 const SubmitOptions& options);

    void reset();
    std::uint64_t crop_bottom();
    std::uint64_t crop_top();
    bool export_bgra(std::uint8_t* destination, std::size_t length) const;

    std::uint64_t height() const { return state_.image.height(); }
    std::uint32_t width() const { return state_.config.width; }
    std::int32_t direction() const;

  private:
    FrameRows convert(const std::uint8_t* bgra, std::size_t bytes);

    SessionState state_;
    // The buffer of the frame before last, reused for the next frame: a fresh 8 MB buffer per
    // frame would cost its page faults on every submission.
    PixelBuffer spare_;
};

} // namespace velqa::longstitch
