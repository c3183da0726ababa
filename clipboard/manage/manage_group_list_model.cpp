/*
 * Keeps what each group row shows in a hash by group id, while the base class holds the order of
 * the ids.
 */
#include "clipboard/manage/manage_group_list_model.h"

#include "clipboard/clipboard_item.h"
#include "clipboard/manage/group_icons.h"
#include "clipboard/manage/manage_row_delegates.h"

namespace velqa::clipboard {

void ManageGroupListModel::set_groups(const QList<ClipboardGroup>& groups,
                                      const std::function<QString(qint64)>& marker_text)
{
    QHash<qint64, Row> rows;
    QList<qint64> ids;
    for (const ClipboardGroup& group : groups) {
        ids << group.id;
        rows.insert(group.id, {group.name, effective_group_icon(group), marker_text(group.group_type)});
    }
    // Replaced before set_ids, so that row_data finds the new ids as soon as they are in place.
    groups_ = std::move(rows);
    set_ids(std::move(ids));
}

// Looks up by id and ignores the row number, so moving rows needs no change here. An unknown id or
// role gives an invalid QVariant.
QVariant ManageGroupListModel::row_data(int, qint64 id, int role) const
{
    const auto found = groups_.constFind(id);
    if (found == groups_.constEnd())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return found->name;
    case kGroupIconRole:
        return found->icon;
    case kGroupMarkerRole:
        return found->marker;
    default:
        return {};
    }
}

} // namespace velqa::clipboard
