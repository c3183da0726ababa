#pragma once
// The window service's activation, keyboard focus and stacking of the desktop's windows, on
// Qt's own connection so that requests stay ordered with Qt's: _NET_ACTIVE_WINDOW, the window
// manager's _NET_CLIENT_LIST_STACKING and _NET_RESTACK_WINDOW, and for windows the manager
// leaves alone the core protocol's input focus and ConfigureWindow. Client windows are
// reparented into frames, so only the manager can restack the ones it keeps among each other.
// GUI thread.

#include "platform/linux/x11/atoms.h"
#include "platform/window_system.h"

#include <xcb/xcb.h>

#include <initializer_list>
#include <vector>

namespace velqa::platform {

class X11DesktopStacking {
  public:
    // connection null: every request fails with kErrorNotSupported and every query answers
    // nothing.
    X11DesktopStacking(xcb_connection_t* connection, const x11::AtomTable& atoms);

    bool compositor_running();
    NativeWindow active_window();
    unsigned activate_window(NativeWindow window);
    NativeWindow keyboard_focus_window();
    void give_keyboard_focus(NativeWindow window);
    unsigned raise_to_top(NativeWindow window);
    unsigned stack_in_order(const std::vector<NativeWindow>& top_down);
    std::vector<NativeWindow> stacking_order(const std::vector<NativeWindow>& windows);
    std::vector<NativeWindow> window_stacking_order();
    unsigned place_window_below(NativeWindow window, NativeWindow sibling);
    unsigned place_unmanaged_window_below(NativeWindow window, const std::vector<NativeWindow>& above);

  private:
    unsigned check_window(NativeWindow window, xcb_window_t* out);
    bool override_redirect(xcb_window_t w);
    std::vector<xcb_window_t> root_children();
    unsigned restack(NativeWindow window, xcb_window_t sibling);
    void send_root_message(xcb_window_t w, xcb_atom_t type, std::initializer_list<std::uint32_t> data);

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    x11::AtomTable atoms_{nullptr};
    xcb_atom_t compositor_atom_ = XCB_ATOM_NONE;
};

} // namespace velqa::platform
