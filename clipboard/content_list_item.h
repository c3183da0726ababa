#pragma once
// A row of the manage dialog's content list: the item's one-line title and the data roles from
// which the list's delegate paints it. GUI thread.

#include "clipboard/clipboard_item.h"

class QListWidgetItem;

namespace velqa::clipboard {

enum ContentListRole : int {
    kContentIdRole = 256, // Qt::UserRole
    kContentIconRole = 257,
    kContentThumbnailRole = 259,
    kContentTimeRole = 260,
    kContentTextRole = 261, // the first path of a file item, else the content
};

// New and unparented; the caller inserts it into its list.
QListWidgetItem* make_content_list_item(const ClipboardItem& item);

} // namespace velqa::clipboard
