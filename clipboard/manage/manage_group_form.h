#pragma once
// The manage dialog's group form: a new or an existing group's fields (ManageGroupFields) in the
// detail column, the header that follows the chosen type, and the group's save. GUI thread only.

#include <QObject>

namespace velqa::clipboard {

struct ManageContext;
class ManageDetailPane;
class ManageGroupFields;
class ManageGroupList;
class ManageLists;

class ManageGroupForm : public QObject {
    Q_OBJECT
  public:
    // Builds into `detail` with `fields`; marks the new group on `groups` and fills `lists` after
    // a save.
    ManageGroupForm(ManageContext& context, ManageDetailPane& detail, ManageGroupList& groups,
                    ManageGroupFields& fields, ManageLists& lists);

    // The form of a group not yet created: no group row stays current.
    void show_create();
    void show_edit(qint64 group_id);
    // The save and the header follow the type and filter the fields now hold.
    void on_type_changed();
    void save();

  private:
    void update_header();

    ManageContext& context_;
    ManageDetailPane& detail_;
    ManageGroupList& groups_;
    ManageGroupFields& fields_;
    ManageLists& lists_;
};

} // namespace velqa::clipboard
