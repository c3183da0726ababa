#include "clipboard/manage/reorder_list_model.h"

#include <QDataStream>
#include <QMimeData>

#include <utility>

namespace velqa::clipboard {

namespace {

const QString kReorderListModelMimeType = QStringLiteral("application/x-velqa-row-ids");

} // namespace

int ReorderListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ids_.size());
}

QVariant ReorderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= ids_.size())
        return {};
    const qint64 id = ids_[index.row()];
    if (role == kIdRole)
        return QVariant::fromValue<qint64>(id);
    return row_data(index.row(), id, role);
}

Qt::ItemFlags ReorderListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions ReorderListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList ReorderListModel::mimeTypes() const
{
    return {kReorderListModelMimeType};
}

QMimeData* ReorderListModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QModelIndex& index : indexes)
        stream << index.data(kIdRole).toLongLong();
    auto* mime = new QMimeData;
    mime->setData(kReorderListModelMimeType, bytes);
    return mime;
}

void ReorderListModel::set_ids(QList<qint64> ids)
{
    beginResetModel();
    ids_ = std::move(ids);
    endResetModel();
}

int ReorderListModel::row_of_id(std::optional<qint64> id) const
{
    return id ? int(ids_.indexOf(*id)) : -1;
}

std::optional<qint64> ReorderListModel::id_at_row(int row) const
{
    if (row < 0 || row >= ids_.size())
        return std::nullopt;
    return ids_[row];
}

bool ReorderListModel::move_row(int from, int final_row)
{
    const int rows = int(ids_.size());
    if (from < 0 || from >= rows || final_row < 0 || final_row >= rows || from == final_row)
        return false;
    // beginMoveRows names the row before which the moved one lands, counted before the move.
    const int destination = final_row > from ? final_row + 1 : final_row;
    if (!beginMoveRows({}, from, from, {}, destination))
        return false;
    ids_.move(from, final_row);
    endMoveRows();
    return true;
}

} // namespace velqa::clipboard
