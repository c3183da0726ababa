#pragma once
// The manage dialog's group form: a new or an existing group's fields (ManageGroupFields) in the
// detail column, the header that follows the chosen type, leaving the state of a group not yet
// created, and the group's save. GUI thread only.

#include <QObject>

namespace velqa::clipboard {

struct ManageContext;

class ManageGroupForm : public QObject {
    Q_OBJECT
  public:
    explicit ManageGroupForm(ManageContext& context);

    // The form of a group not yet created: no group row stays current.
    void show_create();
    void show_edit(qint64 group_id);
    // The new group's state ends: its button is released and the current group marked again.
    void leave_new_group();
    // The save and the header follow the type and filter the fields now hold.
    void on_type_changed();
    void save();

  private:
    void update_header();

    ManageContext& context_;
};

} // namespace velqa::clipboard
