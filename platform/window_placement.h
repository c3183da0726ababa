#pragma once
// Where the program's own top-level windows stand, as the window system placed them.
//
// Qt learns a window's position from the window system's notices. Here a window manager frames
// a new window and then moves the frame to the requested place; when Qt reads the notice of the
// first configuration after the framing but before that move, it keeps the frame's first place
// (often 0,0) as the window's position, and nothing tells it otherwise while the window stays
// put. Pointer mapping, window drags and toolbars placed beside the window then go astray. The
// watch reads the true position whenever one of the program's top-level windows is mapped and,
// where Qt's differs, tells Qt, as ICCCM has window managers tell moved clients.
//
// Elsewhere the system reports moves in order and the watch does nothing.

namespace velqa::platform {

// GUI thread, once the GUI application exists; lives as long as it. A second call does nothing.
void watch_window_placement();

} // namespace velqa::platform
