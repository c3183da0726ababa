#pragma once
// What the kit's frameless windows ask of the window system beyond moving and resizing (which
// go through QWindow::startSystemMove / startSystemResize): whether translucent top-level
// windows are composited, so that a rounded surface on a transparent window shows its corners
// instead of black. GUI thread only.

namespace velqa::platform {

// True when the desktop composites translucent windows (on Windows always; here: a compositing
// manager owns the screen's _NET_WM_CM_S<n> selection). False without a display.
bool translucent_windows_supported();

} // namespace velqa::platform
