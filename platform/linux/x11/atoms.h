#pragma once
// The atoms the program names, in one table: a user interns them all on its connection in one
// round trip and reads them by name. Atoms whose names are made at run time (a screen's
// compositor selection) go through intern_atom.

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace velqa::x11 {

enum class Atom : std::size_t {
    wm_protocols,
    net_active_window,
    net_frame_extents,
    net_wm_pid,
    net_wm_ping,
    net_wm_state,
    net_wm_state_above,
    net_wm_state_fullscreen,
    net_wm_window_opacity,
    xsettings_settings,
    count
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
