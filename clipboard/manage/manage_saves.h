#pragma once
// The store writes behind the manage dialog's Save buttons, apart from the forms so they can be
// checked on their own: creating or updating an item of a group, a group, and the checks the
// forms make first (a new link, a group name already in use). GUI thread, like the store facade.
#include "clipboard/clipboard_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace velqa::clipboard {

class ClipboardManager;

struct SaveResult {
    bool ok = false;
    QString action; // "created" or "updated"
    QString error;  // null on success: "add_content_failed", "move_to_group_failed", ...
    std::optional<qint64> id;
};

// With an item id the item's content and title are rewritten; without, a new item is added and
// moved into group_id (a failed move leaves it in the history outside every group, id set).
SaveResult save_content_item(ClipboardManager& manager, std::optional<qint64> item_id, qint64 group_id,
                             const QString& content, ContentKind content_type, const std::optional<QString>& title);
SaveResult save_text_item(ClipboardManager& manager, std::optional<qint64> item_id, qint64 group_id,
                          const QString& content, const std::optional<QString>& title);
// The content is the file-item JSON of the path.
SaveResult save_file_item(ClipboardManager& manager, std::optional<qint64> item_id, qint64 group_id,
                          const QString& path, const std::optional<QString>& title);
// The form never sets a colour.
SaveResult save_group(ClipboardManager& manager, std::optional<qint64> group_id, const QString& name,
                      const QString& icon, int group_type, const std::optional<FilterRule>& rule);

// Another group than excluded_id already has exactly this name.
bool group_name_taken(const QList<ClipboardGroup>& groups, const QString& name, std::optional<qint64> excluded_id);
// A new link item: an http, https, ftp or file address with a host and no white space; "www."
// alone stands for https.
bool is_savable_link(const QString& content);

} // namespace velqa::clipboard
