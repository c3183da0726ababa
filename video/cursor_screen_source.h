#pragma once
// The screen source of a recording that shows the mouse pointer: every region read through the
// capture service's source gets the pointer of that moment drawn over it, so that the recording
// engine receives frames with the pointer in them.

namespace velqa::video {

// Replaces the installed engine screen source; regions opened afterwards draw the pointer.
void install_cursor_screen_source();

} // namespace velqa::video
