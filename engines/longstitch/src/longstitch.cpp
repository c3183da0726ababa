// The flat interface: every body is one guarded call, so nothing escapes to the caller.
#include "longstitch.h"

#include "engine_frame.hpp"
#include "stitch_session.hpp"

#include <string>

// Defined outside the namespace because the C functions name it. C callers hold it only as a
// pointer, so the C++ session inside can change without touching them.
struct VqStitchSession {
    velqa::longstitch::StitchSession session;
};

namespace {

using velqa::engine::guarded;
using velqa::engine::write_error;
using namespace velqa::longstitch;

// A null result is allowed and means the caller does not want the details.
void fill_result(VqStitchResult* out, const StepResult& step)
{
    if (out == nullptr)
        return;
    out->removed_top = step.step.removed_top;
    out->inserted_top = step.step.inserted_top;
    out->append_at = step.step.append_at;
    out->append_from = step.step.append_from;
    out->height = step.height;
    out->frame_top = step.step.frame_top;
}

} // namespace

// Returns a session the caller owns and must hand to longstitch_free, or null with the reason
// written to error.
extern "C" VqStitchSession* longstitch_create(uint32_t width, uint32_t frame_height, uint32_t right_margin,
                                              uint32_t ignore_top, float min_run_fraction, char* error,
                                              size_t error_length)
{
    return guarded<VqStitchSession*>(nullptr, error, error_length, [&]() -> VqStitchSession* {
        if (width == 0 || frame_height == 0) {
            write_error(error, error_length,
                        StitchError::invalid_frame("frame size must be positive, got " + std::to_string(width) + "x" +
                                                   std::to_string(frame_height))
                            .text());
            return nullptr;
        }
        // Called only for its failure: a frame size it refuses is reported before a session is
        // built, and the byte count itself is not used.
        const auto bytes = StitchSession::frame_bytes(width, frame_height);
        if (const auto* failure = std::get_if<StitchError>(&bytes)) {
            write_error(error, error_length, failure->text());
            return nullptr;
        }
        return new VqStitchSession{StitchSession({width, frame_height, right_margin, ignore_top, min_run_fraction})};
    });
}

// Three outcomes: placed, not placed, or error. result is written only when the frame was placed,
// so after the other two it still holds what the caller had in it.
extern "C" int32_t longstitch_submit_frame(VqStitchSession* session, const uint8_t* frame, size_t length,
                                           int32_t direction_hint, float top_skip_fraction, float bottom_skip_fraction,
                                           uint8_t debug, VqStitchResult* result, char* error, size_t error_length)
{
    return guarded<int32_t>(LONGSTITCH_ERROR, error, error_length, [&]() -> int32_t {
        if (session == nullptr) {
            write_error(error, error_length, "invalid session");
            return LONGSTITCH_ERROR;
        }
        const SubmitOptions options{direction_hint, top_skip_fraction, bottom_skip_fraction, debug != 0};
        const auto outcome = session->session.submit(frame, length, options);
        if (const auto* failure = std::get_if<StitchError>(&outcome)) {
            // A frame without overlap is an expected outcome, not an error. It has its own code
            // and no message is written, so callers must not look for one in error.
            if (failure->kind() == StitchError::Kind::NoOverlap)
                return LONGSTITCH_NOT_PLACED;
            write_error(error, error_length, failure->text());
            return LONGSTITCH_ERROR;
        }
        fill_result(result, std::get<StepResult>(outcome));
        return LONGSTITCH_PLACED;
    });
}

// A null session is ignored. The 0 only gives the guarded call a value to return and is thrown
// away.
extern "C" void longstitch_reset(VqStitchSession* session)
{
    guarded<int>(0, [&] {
        if (session != nullptr)
            session->session.reset();
        return 0;
    });
}

// A null session gives 0, so a caller that must tell this from a real 0 has to check its pointer
// first.
extern "C" uint64_t longstitch_crop_bottom(VqStitchSession* session)
{
    return guarded<uint64_t>(0, [&]() -> uint64_t { return session ? session->session.crop_bottom() : 0; });
}

extern "C" uint64_t longstitch_crop_top(VqStitchSession* session)
{
    return guarded<uint64_t>(0, [&]() -> uint64_t { return session ? session->session.crop_top() : 0; });
}

// False for a null session, or when the session itself refuses the destination or length.
extern "C" bool longstitch_export(const VqStitchSession* session, uint8_t* destination, size_t length)
{
    return guarded<bool>(false,
                         [&] { return session != nullptr && session->session.export_bgra(destination, length); });
}

extern "C" uint64_t longstitch_height(const VqStitchSession* session)
{
    return guarded<uint64_t>(0, [&]() -> uint64_t { return session ? session->session.height() : 0; });
}

extern "C" uint32_t longstitch_width(const VqStitchSession* session)
{
    return guarded<uint32_t>(0, [&]() -> uint32_t { return session ? session->session.width() : 0; });
}

// A null session reads as undecided, the same answer as a session that has not settled on a
// direction.
extern "C" int32_t longstitch_direction(const VqStitchSession* session)
{
    return guarded<int32_t>(LONGSTITCH_UNDECIDED,
                            [&]() -> int32_t { return session ? session->session.direction() : LONGSTITCH_UNDECIDED; });
}

// Null is accepted, since deleting a null pointer does nothing. The pointer must not be used or
// freed again afterwards.
extern "C" void longstitch_free(VqStitchSession* session)
{
    guarded<int>(0, [&] {
        delete session;
        return 0;
    });
}
