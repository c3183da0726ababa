#pragma once
// The visible top-level windows of the desktop, topmost first, with their frame rectangles, for
// smart selection of a capture region. A window counts when a user would call it a window: shown
// and not hidden by its window manager, not a tool, dock or desktop window, titled, taking
// input, and of a sensible size and place.
//
// Here: the EWMH stacking list (_NET_CLIENT_LIST_STACKING), or QueryTree of the root where no
// window manager keeps one; hidden is _NET_WM_STATE_HIDDEN; the frame adds _NET_FRAME_EXTENTS;
// tool windows are told by _NET_WM_WINDOW_TYPE. A private connection; any thread.

#include <QString>

#include <cstdint>
#include <vector>

namespace velqa::platform {

struct TopLevelWindow {
    std::uint64_t id = 0;
    // Frame bounds in screen pixels; right and bottom one past the window.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    QString title;
};

// What the window system tells of one window, before the choice.
struct WindowFacts {
    bool viewable = false;
    bool hidden = false;      // minimised or otherwise hidden by the window manager
    bool tool_window = false; // tool, utility, dock, menu, notification or splash type
    bool desktop = false;     // the desktop (background) window
    bool click_through = false;
    QString title;
    TopLevelWindow frame;
};

// The choice: the window is listed when this holds.
bool is_selectable_window(const WindowFacts& facts);

// Topmost first; empty when there is no window system. ok (when given) is false when the
// window system could not be asked.
std::vector<TopLevelWindow> list_top_level_windows(bool* ok = nullptr);

} // namespace velqa::platform
