#include "clipboard/csv_transfer.h"

#include "clipboard/clipboard_manager.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include <map>

namespace velqa::clipboard {

namespace {

const QString kText = QStringLiteral("text");

struct TargetGroup {
    qint64 id = 0;
    int type = 0;
};

} // namespace

QList<QStringList> collect_export_rows(ClipboardManager& manager, int page_size)
{
    QList<QStringList> rows;
    for (const ClipboardGroup& group : manager.groups()) {
        for (qint64 offset = 0;; offset += page_size) {
            const QList<ClipboardItem> page = manager.group_items(group.id, offset, page_size);
            for (const ClipboardItem& item : page)
                if (item.content_type == kText && !item.content.isEmpty())
                    rows.append({group.name, item.content, item.title.value_or(QString())});
            if (page.size() < page_size)
                break;
        }
    }
    return rows;
}

int import_rows(ClipboardManager& manager, const QList<ImportRow>& rows)
{
    // Exact names; a later group of the same name replaces an earlier one.
    QHash<QString, TargetGroup> by_name;
    for (const ClipboardGroup& group : manager.groups())
        by_name.insert(group.name, {group.id, int(group.group_type)});

    // Walked from the end and each id put in front, so every group's list ends in file order.
    std::map<qint64, QList<qint64>> ids_by_group;
    // The store answers an untitled text it already holds with that item: the same text twice
    // is one item, and one that already sits in a group stays there.
    QSet<qint64> taken;
    qint64 newest = 0;
    for (qsizetype index = rows.size() - 1; index >= 0; --index) {
        const ImportRow& row = rows[index];
        auto found = by_name.find(row.group_name);
        if (found == by_name.end()) {
            const std::optional<qint64> created =
                manager.create_group(row.group_name, std::nullopt, std::nullopt, 0, std::nullopt);
            if (!created || *created == 0)
                continue;
            found = by_name.insert(row.group_name, {*created, 0});
        }
        // Asked before the add: a refused row must not leave its text in the history either.
        if (!group_type_accepts(found->type, kText, text_sub_kind(row.content)))
            continue;
        const std::optional<qint64> id = manager.add_item(
            row.content, kText, row.title.isEmpty() ? std::nullopt : std::optional<QString>(row.title));
        if (!id || *id == 0 || taken.contains(*id))
            continue;
        if (*id <= newest || newest == 0) {
            const std::optional<ClipboardItem> existing = manager.item(*id);
            if (existing && existing->group_id)
                continue;
        }
        newest = std::max(newest, *id);
        taken.insert(*id);
        ids_by_group[found->id].prepend(*id);
    }

    int count = 0;
    for (const auto& [group_id, ids] : ids_by_group)
        if (manager.move_items_to_group(ids, group_id))
            count += int(ids.size());
    return count;
}

} // namespace velqa::clipboard
