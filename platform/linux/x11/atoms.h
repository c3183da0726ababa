#pragma once
// The atoms the program names, in one table: a user interns them all on its connection in one
// round trip and reads them by name. Every fixed atom name of the backends and engines is a row
// here; only names made at run time (a screen's compositor selection, a clipboard format a
// reader asks for) go through intern_atom.

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace velqa::x11 {

enum class Atom : std::size_t {
    // ICCCM and the selections
    wm_protocols,
    utf8_string,
    clipboard,
    clipboard_manager,
    targets,
    timestamp,
    incr,
    save_targets,
    multiple,
    atom_pair,
    // EWMH: the root window's lists and requests
    net_active_window,
    net_client_list_stacking,
    net_restack_window,
    // EWMH: a window's own properties
    net_frame_extents,
    net_wm_name,
    net_wm_pid,
    net_wm_ping,
    net_wm_state,
    net_wm_state_above,
    net_wm_state_fullscreen,
    net_wm_state_hidden,
    net_wm_window_opacity,
    net_wm_window_type,
    net_wm_window_type_desktop,
    net_wm_window_type_dock,
    net_wm_window_type_toolbar,
    net_wm_window_type_menu,
    net_wm_window_type_utility,
    net_wm_window_type_splash,
    net_wm_window_type_dropdown_menu,
    net_wm_window_type_popup_menu,
    net_wm_window_type_tooltip,
    net_wm_window_type_notification,
    net_wm_window_type_combo,
    net_wm_window_type_dnd,
    // The desktop's settings and background
    xsettings_s0,
    xsettings_settings,
    xrootpmap_id,
    xsetroot_id,
    // The program's own properties
    velqa_clipboard_read,
    velqa_owner_stamp,
    velqa_saved,
    velqa_capture_excluded,
    count
};

// The window types that make a window a tool rather than one a user would call a window.
inline constexpr Atom kToolWindowTypes[] = {
    Atom::net_wm_window_type_dock,       Atom::net_wm_window_type_toolbar, Atom::net_wm_window_type_menu,
    Atom::net_wm_window_type_utility,    Atom::net_wm_window_type_splash,  Atom::net_wm_window_type_dropdown_menu,
    Atom::net_wm_window_type_popup_menu, Atom::net_wm_window_type_tooltip, Atom::net_wm_window_type_notification,
    Atom::net_wm_window_type_combo,      Atom::net_wm_window_type_dnd,
};

// The name the X server knows an atom by.
std::string_view atom_text(Atom atom);

class AtomTable {
  public:
    // Every atom of the table on connection; one the server cannot make is XCB_ATOM_NONE.
    explicit AtomTable(xcb_connection_t* connection);
    xcb_atom_t operator[](Atom atom) const { return values_[static_cast<std::size_t>(atom)]; }

  private:
    std::array<xcb_atom_t, static_cast<std::size_t>(Atom::count)> values_{};
};

// only_if_exists: XCB_ATOM_NONE rather than a new atom when the server has none of that name.
xcb_atom_t intern_atom(xcb_connection_t* connection, std::string_view name, bool only_if_exists = false);
// Empty when the server knows no such atom.
std::string atom_name(xcb_connection_t* connection, xcb_atom_t atom);
// "_NET_WM_CM_S<n>", owned while a compositor runs on screen n.
std::string compositor_selection(int screen_number);
// Whether a client owns the selection (false for XCB_ATOM_NONE).
bool selection_owned(xcb_connection_t* connection, xcb_atom_t selection);

} // namespace velqa::x11
