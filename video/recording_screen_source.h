#pragma once
// The screen source of a recording. Every region is read through the capture service's source,
// or, while a compositor runs, through a composed grab that leaves out the windows the program
// keeps out of captures: the worker is a process of its own, and the recorder's toolbar over a
// region that fills the screen would otherwise be in every frame. When asked, the pointer of the
// moment is drawn over each frame.

namespace velqa::video {

// Replaces the installed engine screen source; regions opened afterwards read this way.
void install_recording_screen_source(bool draw_cursor);

} // namespace velqa::video
