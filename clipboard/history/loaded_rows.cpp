#include "clipboard/history/loaded_rows.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/item_display.h"

namespace velqa::clipboard {

LoadedRows::LoadedRows(ClipboardManager* store) : store_(store) {}

std::optional<ClipboardItem> LoadedRows::loaded_record(qint64 id) const
{
    for (const ClipboardItem& item : items_) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

std::optional<ClipboardItem> LoadedRows::loaded_item(qint64 id) const
{
    std::optional<ClipboardItem> row = loaded_record(id);
    if (row && row->content_cut)
        return store_->item(id);
    return row;
}

int LoadedRows::loaded_row(qint64 id) const
{
    for (int row = 0; row < items_.size(); ++row) {
        if (items_[row].id == id)
            return row;
    }
    return -1;
}

int LoadedRows::first_unpinned_row() const
{
    for (int row = 0; row < items_.size(); ++row) {
        if (!items_[row].is_pinned)
            return row;
    }
    return int(items_.size());
}

void LoadedRows::clear()
{
    offset_ = 0;
    has_more_ = true;
    items_.clear();
}

void LoadedRows::append_page(const QList<ClipboardItem>& page, int page_size)
{
    offset_ += page.size();
    if (page.size() < page_size)
        has_more_ = false;
    items_.append(page);
}

void LoadedRows::insert_captured(const ClipboardItem& captured)
{
    const int row = first_unpinned_row();
    const ClipboardItem item = shown_row(captured);
    items_.insert(row, item);
    offset_ += 1;
    emit item_inserted(item, row);
}

void LoadedRows::drop_rows_past(int history_limit)
{
    // The store keeps the newest ungrouped items up to its limit, and every pinned one; a list
    // open through many copies would otherwise go on holding a row for each copy it was shown.
    if (history_limit <= 0)
        return;
    qsizetype ungrouped = 0;
    for (const ClipboardItem& row : items_)
        ungrouped += row.group_id ? 0 : 1;
    for (qsizetype row = items_.size() - 1; row >= 0 && ungrouped > history_limit; --row) {
        if (items_[row].is_pinned || items_[row].group_id)
            continue;
        items_.removeAt(row);
        // Gone from the store or not, the row is where the next page starts.
        offset_ -= 1;
        has_more_ = true;
        --ungrouped;
        emit item_removed(int(row));
    }
}

void LoadedRows::remove_loaded_item(qint64 id)
{
    const int row = loaded_row(id);
    if (row < 0)
        return;
    items_.removeAt(row);
    offset_ -= 1;
    emit item_removed(row);
}

void LoadedRows::move_loaded_item_to_top(qint64 id)
{
    const int from = loaded_row(id);
    if (from < 0 || items_[from].is_pinned)
        return;
    const int row = first_unpinned_row();
    if (from == row)
        return;
    items_.move(from, row);
    emit item_moved_to_top(id, row);
}

void LoadedRows::swap_rows(int row, int neighbour)
{
    items_.swapItemsAt(row, neighbour);
    emit item_row_moved(row, neighbour);
}

void LoadedRows::replace_row(int row, const ClipboardItem& item)
{
    items_[row] = item;
    emit item_updated(row, items_[row]);
}

} // namespace velqa::clipboard
