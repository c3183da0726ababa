#pragma once
// A row of the manage dialog's content list: the item's one-line title and the data roles from
// which the list's delegate paints it. GUI thread.
//
// A group holds up to 100 000 items and the list shows a screenful, so a row keeps the item and
// works its title, icon, time and text out when they are first asked for (by the painter, the
// search or a test) instead of when the list is filled.

#include "clipboard/clipboard_item.h"

#include <QListWidgetItem>

namespace velqa::clipboard {

enum ContentListRole : int {
    kContentIdRole = 256, // Qt::UserRole
    kContentIconRole = 257,
    kContentThumbnailRole = 259,
    kContentTimeRole = 260,
    kContentTextRole = 261, // the first path of a file item, else the content
};

class ContentListItem : public QListWidgetItem {
  public:
    explicit ContentListItem(ClipboardItem item);

    // A role set on the row wins; the roles above and the title otherwise come from the item.
    QVariant data(int role) const override;
    QListWidgetItem* clone() const override;

  private:
    QVariant derived(int role) const;

    ClipboardItem item_;
};

// New and unparented; the caller inserts it into its list.
QListWidgetItem* make_content_list_item(const ClipboardItem& item);

} // namespace velqa::clipboard
