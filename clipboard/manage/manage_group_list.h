#pragma once
// The manage dialog's sidebar: the New Group button, the list of groups in the store's order and
// the Import/Export button. It keeps each listed group's type, which decides what may be dropped
// on it; the dialog wires the list's choices, moves and menu. GUI thread.

#include <QHash>
#include <QList>
#include <QObject>

#include <optional>

class QPushButton;
class QWidget;

namespace velqa::clipboard {

class ManageGroupListModel;
class ReorderListView;
struct ClipboardGroup;

// A group as the dialog names it in titles and menus: its icon, two spaces, its name.
QString manage_group_label(const ClipboardGroup& group);

class ManageGroupList : public QObject {
    Q_OBJECT
  public:
    explicit ManageGroupList(QObject* parent);

    QWidget* build(QWidget* parent);
    // The rows become these groups, without the list reporting a change of its current row.
    void fill(const QList<ClipboardGroup>& groups);
    bool holds(qint64 group_id) const { return group_types_.contains(group_id); }
    // 0 for a group the list does not hold.
    int group_type(qint64 group_id) const { return group_types_.value(group_id, 0); }
    // The group's row becomes current (none: no row is), without the list reporting it.
    void mark_current(std::optional<qint64> group_id);
    // The hint shown over the list while a content row is dragged.
    void set_drop_hint(bool shown);

    QWidget* sidebar() const { return sidebar_; }
    ReorderListView* list() const { return list_; }
    QPushButton* new_group_button() const { return new_group_button_; }
    QPushButton* import_export_button() const { return import_export_button_; }

  private:
    QWidget* sidebar_ = nullptr;
    QPushButton* new_group_button_ = nullptr;
    ManageGroupListModel* rows_ = nullptr;
    ReorderListView* list_ = nullptr;
    QPushButton* import_export_button_ = nullptr;
    QHash<qint64, int> group_types_;
};

} // namespace velqa::clipboard
