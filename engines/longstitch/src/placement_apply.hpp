// Changes the session's image for a chosen placement: rows appended at the bottom, inserted at
// the top, a changed part refreshed in place, or nothing. Every cut is confirmed by rows whose
// hashes really agree between image and frame.
#pragma once

#include "session_state.hpp"

namespace velqa::longstitch {

PlacementStep apply_placement(SessionState& session, const MatchedPlacement& matched, const FrameRows& frame);

} // namespace velqa::longstitch
