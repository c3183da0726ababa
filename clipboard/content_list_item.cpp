/*
 * Rows answer from the item they hold: data() asks the base class first and goes to derived() when
 * that gives nothing valid. Results are not stored back, so a repeated request works them out
 * again.
 */
#include "clipboard/content_list_item.h"

#include "clipboard/file_content_json.h"
#include "clipboard/item_display.h"

namespace velqa::clipboard {

ContentListItem::ContentListItem(ClipboardItem item) : item_(std::move(item)) {}

QVariant ContentListItem::data(int role) const
{
    QVariant value = QListWidgetItem::data(role);
    return value.isValid() ? value : derived(role);
}

QListWidgetItem* ContentListItem::clone() const
{
    // The base copy constructor leaves list membership behind, so the copy belongs to no list yet.
    return new ContentListItem(*this);
}

QVariant ContentListItem::derived(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item_display_title(item_);
    case kContentIdRole:
        return QVariant::fromValue<qint64>(item_.id);
    case kContentIconRole:
        return item_type_icon(item_);
    case kContentThumbnailRole:
        return item_.thumbnail.value_or(QString());
    case kContentTimeRole:
        return format_item_time(item_.created_at);
    case kContentTextRole:
        return item_.content_type == u"file" ? first_file_path(item_.content) : item_.content;
    default:
        return {};
    }
}

QListWidgetItem* make_content_list_item(const ClipboardItem& item)
{
    return new ContentListItem(item);
}

} // namespace velqa::clipboard
