#pragma once
// The rows the history window's list holds: the pages loaded so far of the current view, where the
// next page starts in the store (offset) and whether one may follow, with the row-by-row changes
// the pastes and edits make, each announced for the list. The pages part appends and clears them;
// the controller's context holds them for every part. GUI thread.

#include "clipboard/clipboard_item.h"

#include <QList>
#include <QObject>

#include <optional>

namespace velqa::clipboard {

class ClipboardManager;

class LoadedRows : public QObject {
    Q_OBJECT

  public:
    explicit LoadedRows(ClipboardManager* store);

    const QList<ClipboardItem>& items() const { return items_; }
    qint64 offset() const { return offset_; }
    bool has_more() const { return has_more_; }

    // The row the list holds: its text may be cut to what the row shows (content_cut).
    std::optional<ClipboardItem> loaded_record(qint64 id) const;
    // The whole item of a loaded row, read from the store when the row holds only part of it.
    std::optional<ClipboardItem> loaded_item(qint64 id) const;
    // -1 when the item is not loaded.
    int loaded_row(qint64 id) const;

    // A view read afresh starts with no rows.
    void clear();
    // A page read at offset(); a short one is the last.
    void append_page(const QList<ClipboardItem>& page, int page_size);
    // A newly captured item goes in below the pinned rows.
    void insert_captured(const ClipboardItem& captured);
    // The oldest unpinned ungrouped rows past the store's history limit: their items are gone.
    void drop_rows_past(int history_limit);
    void remove_loaded_item(qint64 id);
    // Up to the first unpinned row; pinned items never move.
    void move_loaded_item_to_top(qint64 id);
    void swap_rows(int row, int neighbour);
    void replace_row(int row, const ClipboardItem& item);

  signals:
    void item_inserted(const velqa::clipboard::ClipboardItem& item, int row);
    void item_moved_to_top(qlonglong item_id, int row);
    void item_removed(int row);
    void item_row_moved(int from_row, int to_row);
    void item_updated(int row, const velqa::clipboard::ClipboardItem& item);

  private:
    int first_unpinned_row() const;

    ClipboardManager* store_;
    QList<ClipboardItem> items_;
    qint64 offset_ = 0;
    bool has_more_ = true;
};

} // namespace velqa::clipboard
