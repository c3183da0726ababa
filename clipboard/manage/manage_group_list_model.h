#pragma once
// The rows of the manage dialog's group list: each group's name, icon and type badge, in the
// store's order. GUI thread.

#include "clipboard/manage/reorder_list_model.h"

#include <QHash>
#include <QString>

#include <functional>

namespace velqa::clipboard {

struct ClipboardGroup;

class ManageGroupListModel : public ReorderListModel {
    Q_OBJECT
  public:
    using ReorderListModel::ReorderListModel;

    // marker_text: the translated badge of a group type, empty for a type without one.
    void set_groups(const QList<ClipboardGroup>& groups, const std::function<QString(qint64)>& marker_text);

  protected:
    QVariant row_data(int row, qint64 id, int role) const override;

  private:
    struct Row {
        QString name;
        QString icon;
        QString marker;
    };
    QHash<qint64, Row> groups_;
};

} // namespace velqa::clipboard
