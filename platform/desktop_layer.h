#pragma once
// What a drawing layer over the live desktop asks of the window system: whether translucent
// windows show the desktop through them, which window is active, and the stacking of the
// program's top-most windows among themselves and above everything else.
//
// Here: the owner of the compositor selection, _NET_ACTIVE_WINDOW, and restacking on Qt's own
// connection (ConfigureWindow for windows the window manager leaves alone, _NET_RESTACK_WINDOW
// for the ones it manages). Windows are compared as clients, never as their frames. GUI thread.

#include "platform/window_system.h"

#include <memory>
#include <vector>

namespace velqa::platform {

class DesktopLayer {
  public:
    virtual ~DesktopLayer() = default;

    // A compositing manager runs: without one a translucent window covers the desktop in black.
    virtual bool compositor_running() = 0;
    // The active window (a client window id); 0 when there is none or it cannot be told.
    virtual NativeWindow active_window() = 0;
    // Asks for window to become the active one. kError* code.
    virtual unsigned activate_window(NativeWindow window) = 0;
    // Puts window above every other window. kError* code.
    virtual unsigned raise_to_top(NativeWindow window) = 0;
    // Stacks the windows top first: the first above every other window, each next directly
    // under the one before. Stops at the first failure and returns its code.
    virtual unsigned stack_in_order(const std::vector<NativeWindow>& top_down) = 0;
    // The given windows sorted as they are stacked now, top first; windows that are gone are
    // left out.
    virtual std::vector<NativeWindow> stacking_order(const std::vector<NativeWindow>& windows) = 0;
};

// The backend of this platform.
std::unique_ptr<DesktopLayer> make_desktop_layer();

} // namespace velqa::platform
