/*
 * Answers the data roles of a list row from one of two sources: an item the row owns, or a record
 * looked up by id in a shared row cache. data tries the values set on the row first, then derived
 * picks the source and passes the record to derived_from, which turns it into the role's value.
 */
#include "clipboard/manage/content_list_item.h"

#include "clipboard/file_content_json.h"
#include "clipboard/item_display.h"
#include "clipboard/manage/group_row_cache.h"

#include <QListWidget>

namespace velqa::clipboard {

// id_ is declared before item_, so it is copied out before item is moved from.
ContentListItem::ContentListItem(ClipboardItem item) : id_(item.id), item_(std::move(item)) {}

ContentListItem::ContentListItem(qint64 id, std::shared_ptr<GroupRowCache> rows) : id_(id), rows_(std::move(rows)) {}

QVariant ContentListItem::data(int role) const
{
    QVariant value = QListWidgetItem::data(role);
    return value.isValid() ? value : derived(role);
}

QListWidgetItem* ContentListItem::clone() const
{
    // The copy shares the row cache but belongs to no list until it is inserted.
    return new ContentListItem(*this);
}

QVariant ContentListItem::derived(int role) const
{
    if (role == kContentIdRole)
        return QVariant::fromValue<qint64>(id_);
    if (item_)
        return derived_from(*item_, role);
    if (!rows_)
        return {};
    // Only a hint for the cache; with -1 it searches its ids instead.
    const qsizetype position = listWidget() ? listWidget()->row(this) : -1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case kContentIconRole:
    case kContentThumbnailRole:
    case kContentTimeRole:
        // The pointer is used at once and not kept, since a later read may clear the cache's held
        // rows.
        if (const ClipboardItem* row = rows_->row(id_, position))
            return derived_from(*row, role);
        return {};
    case kContentTextRole:
        // The search matches the whole text, which a row cut short does not hold.
        return rows_->search_text(id_, position);
    // Any other role ends here without a store read.
    default:
        return {};
    }
}

QVariant ContentListItem::derived_from(const ClipboardItem& item, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item_display_title(item);
    case kContentIconRole:
        return item_type_icon(item);
    case kContentThumbnailRole:
        return item.thumbnail.value_or(QString());
    case kContentTimeRole:
        return format_item_time(item.created_at);
    case kContentTextRole:
        return item.content_type == ContentKind::File ? first_file_path(item.content) : item.content;
    default:
        return {};
    }
}

QListWidgetItem* make_content_list_item(const ClipboardItem& item)
{
    return new ContentListItem(item);
}

QListWidgetItem* make_content_list_item(qint64 id, const std::shared_ptr<GroupRowCache>& rows)
{
    return new ContentListItem(id, rows);
}

} // namespace velqa::clipboard
