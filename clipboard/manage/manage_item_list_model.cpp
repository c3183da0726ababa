#include "clipboard/manage/manage_item_list_model.h"

#include "clipboard/item_display.h"
#include "clipboard/manage/content_list_item.h"
#include "clipboard/manage/group_row_cache.h"

namespace velqa::clipboard {

ManageItemListModel::ManageItemListModel(QObject* parent) : ReorderListModel(parent) {}

ManageItemListModel::~ManageItemListModel() = default;

void ManageItemListModel::fill(ClipboardManager* store, QList<qint64> ids)
{
    // The cache and the model share the one list of ids until a row is moved.
    records_ = std::make_unique<GroupRowCache>(store, ids);
    set_ids(std::move(ids));
}

void ManageItemListModel::clear()
{
    set_ids({});
    records_.reset();
}

QVariant ManageItemListModel::row_data(int row, qint64 id, int role) const
{
    if (!records_)
        return {};
    if (role == kContentTextRole) // the search matches the whole text, which a row cut short lacks
        return records_->search_text(id, row);
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != kContentIconRole && role != kContentThumbnailRole &&
        role != kContentTimeRole)
        return {};
    const ClipboardItem* item = records_->row(id, row);
    if (!item)
        return {};
    switch (role) {
    case kContentIconRole:
        return item_type_icon(*item);
    case kContentThumbnailRole:
        return item->thumbnail.value_or(QString());
    case kContentTimeRole:
        return format_item_time(item->created_at);
    default:
        return item_display_title(*item);
    }
}

} // namespace velqa::clipboard
