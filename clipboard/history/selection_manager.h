#pragma once
// The history list's keyboard cursor and marks, kept apart from Qt's own selection: arrows move
// the cursor, Shift+arrows mark a range, Space toggles a mark, Enter activates, Left and Right
// ask for another group. The window connects the signals, feeds row changes in and paints cursor
// and marks from this state. GUI thread only; signals are emitted synchronously.

#include "clipboard/clipboard_item.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class QListWidget;

namespace velqa::clipboard {

class ItemPreviewRequests;

class SelectionManager : public QObject {
    Q_OBJECT
  public:
    using ItemLookup = std::function<std::optional<ClipboardItem>(qint64)>;

    // Filters the list's keys; the window gives the manager its parent. preview may be null.
    SelectionManager(QListWidget* list, ItemLookup item_lookup, ItemPreviewRequests* preview = nullptr);

    void set_search_input(QObject* search_input);

    std::optional<qint64> current_item_id() const;
    int row_of(qint64 id) const;
    int cursor_row() const { return cursor_; }
    std::optional<qint64> anchor() const { return anchor_; }

    void set_cursor_row(int row);
    void set_cursor(int row);
    void move_cursor(int delta);
    void activate_current();

    void extend_selection(int delta);
    void select_range_to(qint64 id);
    void toggle_mark(qint64 id);
    void mark_item(qint64 id);
    void unmark(qint64 id);
    bool clear_marks();
    int mark_count() const { return static_cast<int>(marks_.size()); }
    QList<qint64> marked_ids(bool keep_mark_order = false) const;
    void reset();

    void on_row_inserted(int row);
    void on_row_moved(int old_row, int new_row);
    void on_row_removed(int row);

    bool search_keys_enabled = true;

  signals:
    void cursor_changed(std::optional<qint64> id);
    void marks_changed(int count);
    void item_activated(qint64 id);
    void request_group_switch(int direction);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::optional<qint64> id_at(int row) const;
    int row_count() const;
    // The row a move starts from when there is no cursor: the last row going up, row 0 going down.
    int target_row(int delta) const;
    QList<qint64> ids_between(qint64 start, qint64 end) const;
    void show_preview_of(int row);
    void hide_preview();
    bool handle_list_key(int key, Qt::KeyboardModifiers modifiers);
    bool handle_search_key(int key, Qt::KeyboardModifiers modifiers);

    QListWidget* list_;
    ItemLookup item_lookup_;
    ItemPreviewRequests* preview_;
    QObject* search_input_ = nullptr;
    int cursor_ = -1;
    std::optional<qint64> anchor_;
    QList<qint64> marks_;
};

} // namespace velqa::clipboard
