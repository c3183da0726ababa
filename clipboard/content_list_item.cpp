#include "clipboard/content_list_item.h"

#include "clipboard/file_content_json.h"
#include "clipboard/item_display.h"

#include <QListWidgetItem>

namespace velqa::clipboard {

QListWidgetItem* make_content_list_item(const ClipboardItem& item)
{
    auto* row = new QListWidgetItem(item_display_title(item));
    row->setData(kContentIdRole, QVariant::fromValue<qint64>(item.id));
    row->setData(kContentIconRole, item_type_icon(item));
    row->setData(kContentThumbnailRole, item.thumbnail.value_or(QString()));
    row->setData(kContentTimeRole, format_item_time(item.created_at));
    row->setData(kContentTextRole, item.content_type == u"file" ? first_file_path(item.content) : item.content);
    return row;
}

} // namespace velqa::clipboard
