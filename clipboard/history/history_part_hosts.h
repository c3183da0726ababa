#pragma once
// What the parts of the history window ask of it (as the pin window's parts and the canvas's host
// do). ClipboardWindow implements them privately and hands them to the parts when it makes them;
// a part never sees the whole window, and what one part needs of another reaches it as the window
// wires them. GUI thread.

#include <QPoint>
#include <QtGlobal>

class QWidget;

namespace velqa::clipboard {

class ManageDialog;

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

// What only the window's frame does for a command of the history's actions (HistoryActions):
// its menus, its focus, its popup and dialog, a drag from its list and its held-back click.
class HistoryWindowView {
  public:
    // The window as a widget: the parent of the dialogs and pins a command opens, the owner of
    // the keys, and what a command closes or hides.
    virtual QWidget* view_widget() = 0;
    // The item's menu, or the marked items' when it is one of two or more marked, at a position
    // in the list's coordinates.
    virtual void show_item_context_menu(qint64 id, const QPoint& position) = 0;
    // The search box and the shown page (the list or the emoji page) take the focus in turn.
    virtual void toggle_search_focus() = 0;
    // A text item edited in the window's quick-edit popup, which takes the keys while it is open.
    virtual void quick_edit_item(qint64 id) = 0;
    virtual bool quick_edit_open() const = 0;
    // The item dragged out of the list; the window hides after the drop when it lost the focus.
    virtual void start_item_drag(qint64 id) = 0;
    // The manage dialog, following the window's data; none (and a word why) while an import
    // holds it under its progress window.
    virtual ManageDialog* manage_dialog() = 0;
    // A paste or a key drops the single click the list's mouse holds back for a double click.
    virtual void drop_pending_click() = 0;

  protected:
    ~HistoryWindowView() = default;
};

} // namespace velqa::clipboard
