#pragma once
// What the finishing actions ask of the window they finish.

class QObject;

namespace velqa {

class ActionHost {
  public:
    virtual ~ActionHost() = default;
    // Ends the window for good: hidden, torn down, deleted later.
    virtual void close_session() = 0;
    // Hides the window and announces the end once; returns the object that parents work which
    // outlives the visible session.
    virtual QObject* end_session() = 0;
    // The actions made the cursor the current tool behind the toolbar: it shows the cursor too,
    // for a window that stays open after them.
    virtual void show_cursor_tool() = 0;
};

} // namespace velqa
