// Decides where a submitted frame belongs in the session's image: first by aligning row hashes
// (exact, then coarse), checked against pixel profiles; failing that by scoring every plausible
// offset with the profile measures and taking one only when it is clearly better than the rest.
#pragma once

#include "session_state.hpp"

#include <optional>

namespace velqa::longstitch {

// Nothing when the frame cannot be placed.
std::optional<MatchedPlacement> match_frame(const SessionState& session, const FrameRows& frame,
                                            const SubmitOptions& options);

} // namespace velqa::longstitch
