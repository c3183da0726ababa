/*
 * Runs one stitching session, turning each submitted BGRA frame into converted pixels and row
 * hashes and placing them in the long image. The first frame becomes the image; a later one goes
 * through match_frame and then apply_placement, which share state_. Pixel buffers rotate from the
 * new frame to prev_frame_pixels to spare_, so steady submissions reuse memory. The crops cut the
 * image around the last placed frame, whose first row is frame_top.
 */
#include "stitch_session.hpp"

#include "frame_matching.hpp"
#include "placement_apply.hpp"

#include <limits>
#include <string>

namespace velqa::longstitch {

// For 1920x1080 this gives 8294400. Both products are checked, since two 32-bit sizes times 4 can
// exceed 64 bits.
std::variant<std::size_t, StitchError> StitchSession::frame_bytes(std::uint32_t width, std::uint32_t height)
{
    std::size_t pixels = 0;
    std::size_t bytes = 0;
    // Frames are read into memory whole, so the size must fit the address space and a signed offset.
    if (__builtin_mul_overflow(std::size_t{width}, std::size_t{height}, &pixels) ||
        __builtin_mul_overflow(pixels, std::size_t{4}, &bytes) ||
        bytes > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()))
        return StitchError::invalid_frame("frame size " + std::to_string(width) + "x" + std::to_string(height) +
                                          " is too large");
    return bytes;
}

FrameRows StitchSession::convert(const std::uint8_t* bgra, std::size_t bytes)
{
    const SessionConfig& c = state_.config;
    FrameRows frame;
    // Takes the buffer out of spare_, so submit has to hand one back on each path after this call.
    // At an unchanged size the resize neither allocates nor clears.
    frame.pixels = std::move(spare_);
    frame.pixels.resize(bytes);
    convert_pixels(bgra, frame.pixels.data(), bytes);
    const std::uint32_t hashed = hashed_width(c.width, c.right_margin);
    frame.exact = exact_row_hashes(frame.pixels, c.width, hashed, c.frame_height);
    frame.coarse = coarse_row_hashes(frame.pixels, c.width, hashed, c.frame_height);
    return frame;
}

std::variant<StepResult, StitchError> StitchSession::submit(const std::uint8_t* bgra, std::size_t length,
                                                            const SubmitOptions& options)
{
    const SessionConfig& c = state_.config;
    const auto expected = frame_bytes(c.width, c.frame_height);
    if (const auto* error = std::get_if<StitchError>(&expected))
        return *error;
    const std::size_t bytes = std::get<std::size_t>(expected);
    // A null frame counts as 0 bytes, so the length check reports it in its message.
    if (bgra == nullptr)
        length = 0;
    if (length != bytes)
        return StitchError::invalid_frame("expected " + std::to_string(bytes) + " bytes for a " +
                                          std::to_string(c.width) + "x" + std::to_string(c.frame_height) +
                                          " BGRA frame, got " + std::to_string(length));

    FrameRows frame = convert(bgra, bytes);
    if (state_.image.height() == 0) {
        state_.image.assign(frame);
        // Copied, not moved, because the frame's own buffer goes to spare_ below.
        state_.prev_frame_pixels = frame.pixels;
        state_.prev_frame_hashes = frame.exact;
        state_.frame_top = 0;
        state_.direction = kDirectionUndecided;
        spare_ = std::move(frame.pixels);
        return StepResult{{0, 0, 0, 0, 0}, state_.image.height()};
    }

    const std::optional<MatchedPlacement> matched = match_frame(state_, frame, options);
    // Set after the match, which still needs the earlier frame's hashes. After a miss these hashes
    // belong to the unplaced frame, while prev_frame_pixels stays with the last placed one.
    state_.prev_frame_hashes = frame.exact;
    if (!matched) {
        spare_ = std::move(frame.pixels);
        return StitchError::no_overlap();
    }
    const PlacementStep step = apply_placement(state_, *matched, frame);
    // Rotated only after apply_placement, which is still given the state with the previous frame's
    // pixels.
    spare_ = std::move(state_.prev_frame_pixels);
    state_.prev_frame_pixels = std::move(frame.pixels);
    return StepResult{step, state_.image.height()};
}

void StitchSession::reset()
{
    // Keeps only the configuration. The image's generation starts again at 0, and the cached
    // search_profiles go too, so none can match a reused count.
    state_ = SessionState(state_.config);
    spare_ = {};
}

// Drops the rows below the last placed frame and returns how many. With frame_top 300,
// frame_height 800 and 1500 rows, 1100 stay and 400 is returned.
std::uint64_t StitchSession::crop_bottom()
{
    const std::uint64_t height = state_.image.height();
    const std::uint64_t keep = std::min<std::uint64_t>(state_.frame_top + state_.config.frame_height, height);
    state_.image.truncate(keep);
    return height - keep;
}

// Drops the rows above the last placed frame; that frame then starts at row 0, so frame_top has to
// follow.
std::uint64_t StitchSession::crop_top()
{
    const std::uint64_t removed = std::min<std::uint64_t>(state_.frame_top, state_.image.height());
    state_.image.remove_top(removed);
    state_.frame_top = 0;
    return removed;
}

// The length must match the image exactly; a larger buffer is refused too.
bool StitchSession::export_bgra(std::uint8_t* destination, std::size_t length) const
{
    if (destination == nullptr)
        return false;
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(state_.image.height(), state_.config.stride(), &bytes) || length != bytes)
        return false;
    state_.image.export_bgra(destination);
    return true;
}

std::int32_t StitchSession::direction() const
{
    return state_.direction == kDirectionUndecided ? -1 : state_.direction;
}

} // namespace velqa::longstitch
