/*
 * Asks the X server anew on each call, so a benchmark can poll while a tray starts or an icon
 * docks. The constructor opens the connection and interns two atoms that later queries reuse. The
 * tray check looks for a selection owner; the icon check walks the window tree depth-first from
 * the root, blocking for a reply at each window.
 */
#pragma once
// The benchmarks' view of the notification area: whether a tray host runs, and whether a process
// has its icon in it yet.
#include "bench/support/xcb_display.h"

#include <xcb/xcb.h>

#include <sys/types.h>

#include <cstdlib>
#include <string>

namespace velqa::bench {

// Finds the notification-area icon of a process: a viewable window carrying the process id
// that the tray host has taken in (its parent is no longer the root window).
class TrayWatch {
  public:
    TrayWatch()
    {
        const XcbDisplay display = connect_to_display();
        // Must be set before the atom() calls below, which send their requests over it; the
        // destructor closes it.
        connection_ = display.connection;
        root_ = display.screen->root;
        // Screen 0 gives _NET_SYSTEM_TRAY_S0. The atom is created if absent, so it stays valid for
        // a tray that starts later.
        tray_atom_ = atom("_NET_SYSTEM_TRAY_S" + std::to_string(display.screen_number));
        pid_atom_ = atom("_NET_WM_PID");
    }
    ~TrayWatch() { xcb_disconnect(connection_); }

    bool has_tray() const
    {
        auto* owner =
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, tray_atom_), nullptr);
        const bool present = owner && owner->owner != XCB_WINDOW_NONE;
        free(owner);
        return present;
    }

    bool has_icon_of(pid_t pid) const { return search(root_, pid, 0); }

  private:
    xcb_atom_t atom(const std::string& name) const
    {
        auto* reply =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, name.size(), name.c_str()), nullptr);
        const xcb_atom_t value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        free(reply);
        return value;
    }

    bool search(xcb_window_t window, pid_t pid, int depth) const
    {
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        bool found = false;
        for (int i = 0; i < count && !found; ++i) {
            // The root's children have depth 0 and are only descended into; an icon inside a panel
            // is tested at depth 1.
            if (depth > 0 && window_pid(children[i]) == pid && viewable(children[i]))
                found = true;
            else
                found = search(children[i], pid, depth + 1);
        }
        // children points into this reply, so it is freed only after the loop.
        free(tree);
        return found;
    }

    pid_t window_pid(xcb_window_t window) const
    {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, pid_atom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = -1;
        // One 32-bit value is 4 bytes; a window without the property gives length 0 and keeps -1.
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
        free(reply);
        return pid;
    }

    bool viewable(xcb_window_t window) const
    {
        auto* reply =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        // Viewable also requires mapped ancestors, so an icon in an unmapped panel does not count.
        const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return shown;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t tray_atom_ = XCB_ATOM_NONE;
    xcb_atom_t pid_atom_ = XCB_ATOM_NONE;
};

} // namespace velqa::bench
