#pragma once
// The rows of a reorder list: a list of 64-bit ids, each row's id in Qt::UserRole and its other
// roles from the subclass. The model holds nothing per row but the id, so a list of 100 000 rows
// is filled by handing it the ids, and a row's record is looked up only when a role of it is
// asked for (by the painter, a search or a test). GUI thread.

#include <QAbstractListModel>
#include <QList>

#include <optional>

namespace velqa::clipboard {

class ReorderListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int kIdRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    // The dragged rows' ids; the lists read the dragged row from their source, not from this.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    const QList<qint64>& ids() const { return ids_; }
    // Replaces every row at once: one reset, whatever the number of rows.
    void set_ids(QList<qint64> ids);
    int row_of_id(std::optional<qint64> id) const;
    std::optional<qint64> id_at_row(int row) const;
    // Moves the row at from so that it stands at final_row; the views keep their current and
    // selected rows on the row that moved.
    bool move_row(int from, int final_row);

  protected:
    // A role other than the id's of the row at row, whose id is id.
    virtual QVariant row_data(int row, qint64 id, int role) const = 0;

  private:
    QList<qint64> ids_;
};

} // namespace velqa::clipboard
