#pragma once
// What the parts of the history window ask of it (as the pin window's parts and the canvas's host
// do). ClipboardWindow implements it privately and hands it to the parts when it makes them; a
// part never sees the whole window, and what one part needs of another reaches it as the window
// wires them. GUI thread.

#include <QPoint>
#include <QtGlobal>

namespace velqa::clipboard {

// The group bar, the selection bar and the emoji page: the commands their buttons run, and the
// page switch that the search row and the list follow.
class HistoryPartsHost {
  public:
    // The selection bar: the marked items pasted together or saved into a folder, their menu at
    // the global top-left corner of the "···" button, and the marks dropped.
    virtual void paste_marked() = 0;
    virtual void save_marked() = 0;
    virtual void show_marked_menu(QPoint global) = 0;
    virtual void clear_marks() = 0;
    // The group bar: the manage dialog on the new-group form or on a group's form, and closing.
    virtual void open_manage_groups() = 0;
    virtual void hide_window() = 0;
    // Another group shows: the filter type it may fix and the rows follow.
    virtual void group_shown() = 0;
    // The emoji page took the list's place in the stack, or gave it back: the search row serves
    // the page meanwhile.
    virtual void emoji_page_shown(bool shown) = 0;

  protected:
    ~HistoryPartsHost() = default;
};

} // namespace velqa::clipboard
