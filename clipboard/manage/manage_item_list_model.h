#pragma once
// The rows of the manage dialog's content list: the ids of the current group's items, each row's
// title, icon, thumbnail, time and text read from the group's row cache when first asked for.
// Filling the list with a group of 100 000 items is one model reset; nothing is made per row.
// GUI thread.

#include "clipboard/manage/reorder_list_model.h"

#include <memory>

namespace velqa::clipboard {

class ClipboardManager;
class GroupRowCache;

class ManageItemListModel : public ReorderListModel {
    Q_OBJECT
  public:
    explicit ManageItemListModel(QObject* parent = nullptr);
    ~ManageItemListModel() override;

    // The items of ids, in that order, read from store as their rows are shown.
    void fill(ClipboardManager* store, QList<qint64> ids);
    // No rows, and the records read so far are dropped.
    void clear();
    // The cache of the rows' records; null while the list is empty.
    GroupRowCache* records() const { return records_.get(); }

  protected:
    QVariant row_data(int row, qint64 id, int role) const override;

  private:
    std::unique_ptr<GroupRowCache> records_;
};

} // namespace velqa::clipboard
