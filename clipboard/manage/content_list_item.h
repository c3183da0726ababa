#pragma once
// A row of the manage dialog's content list: the item's one-line title and the data roles from
// which the list's delegate paints it. GUI thread.
//
// A group holds up to 100 000 items and the list shows a screenful, so a row keeps only its id
// and reads its record from the group's row cache when its title, icon, time or text is first
// asked for (by the painter, the search or a test); a row may instead hold its item itself.

#include "clipboard/clipboard_item.h"

#include <QListWidgetItem>

#include <memory>
#include <optional>

namespace velqa::clipboard {

enum ContentListRole : int {
    kContentIdRole = 256, // Qt::UserRole
    kContentIconRole = 257,
    kContentThumbnailRole = 259,
    kContentTimeRole = 260,
    kContentTextRole = 261, // the first path of a file item, else the content
};

class GroupRowCache;

class ContentListItem : public QListWidgetItem {
  public:
    explicit ContentListItem(ClipboardItem item);
    ContentListItem(qint64 id, std::shared_ptr<GroupRowCache> rows);

    // A role set on the row wins; the roles above and the title otherwise come from the item.
    QVariant data(int role) const override;
    QListWidgetItem* clone() const override;

  private:
    QVariant derived(int role) const;
    static QVariant derived_from(const ClipboardItem& item, int role);

    qint64 id_;
    std::optional<ClipboardItem> item_;
    std::shared_ptr<GroupRowCache> rows_;
};

// New and unparented; the caller inserts it into its list.
QListWidgetItem* make_content_list_item(const ClipboardItem& item);
QListWidgetItem* make_content_list_item(qint64 id, const std::shared_ptr<GroupRowCache>& rows);

} // namespace velqa::clipboard
