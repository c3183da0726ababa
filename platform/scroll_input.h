#pragma once
// Injected wheel steps for automatic scrolling, and the window focus that makes them reach the
// scrolled application.
//
// Here: XTest buttons 4/5 (6/7 horizontally) at the pointer on a private connection; the window
// under a point from the stacking list (_NET_CLIENT_LIST_STACKING), activated through
// _NET_ACTIVE_WINDOW. Owned by the GUI thread.

#include <QPoint>

#include <memory>

namespace velqa::platform {

class ScrollInput {
  public:
    virtual ~ScrollInput() = default;
    virtual bool is_available() const = 0;
    // One wheel turn of `delta` (120 a notch); a negative vertical delta scrolls down, a positive
    // horizontal one scrolls right. False when nothing could be sent.
    virtual bool send_wheel(int delta, bool horizontal) = 0;
    // Brings the top-level window under the global point (the program's capture-excluded windows
    // left out) to the foreground; nothing when there is none.
    virtual void focus_window_at(QPoint point) = 0;
    // True when wheel input follows the keyboard focus rather than the window under the pointer.
    virtual bool wheel_needs_focus() = 0;
};

std::unique_ptr<ScrollInput> make_scroll_input();

} // namespace velqa::platform
