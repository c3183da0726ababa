/*
 * Builds the sidebar and keeps its list in step with the groups it is given. build has to run
 * first, because fill, mark_current and set_drop_hint use the list it creates. fill records each
 * group's type for later lookups and passes the groups on to the row model, together with a
 * function that gives the badge of a type. Rows and the current row are changed here with the
 * list's signals blocked, so these changes are not taken for a choice by the user.
 */
#include "clipboard/manage/manage_group_list.h"

#include "clipboard/clipboard_item.h"
#include "clipboard/manage/group_icons.h"
#include "clipboard/manage/manage_context.h"
#include "clipboard/manage/manage_group_list_model.h"
#include "clipboard/manage/manage_row_delegates.h"
#include "clipboard/manage/reorder_list_view.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqa::clipboard {

namespace {

// The badge's source text, still untranslated. An ordinary group, type 0, has none, and neither
// has a number outside 1 to 3.
const char* group_list_marker(qint64 group_type)
{
    switch (group_type) {
    case 1:
        return "Launch";
    case 2:
        return "Hidden";
    case 3:
        return "Filter";
    default:
        return nullptr;
    }
}

// Turns a missing marker into an empty string, so the model can store the result as it is: type 3
// gives the translated "Filter", type 0 gives "".
QString group_list_marker_text(qint64 group_type)
{
    const char* marker = group_list_marker(group_type);
    return marker ? manage_tr(marker) : QString();
}

} // namespace

QString manage_group_label(const ClipboardGroup& group)
{
    return effective_group_icon(group) + QStringLiteral("  ") + group.name;
}

ManageGroupList::ManageGroupList(QObject* parent) : QObject(parent) {}

QWidget* ManageGroupList::build(QWidget* parent)
{
    sidebar_ = new QWidget(parent);
    sidebar_->setObjectName(QStringLiteral("ManageSidebar"));
    sidebar_->setFixedWidth(dialog_px(236));
    auto* layout = new QVBoxLayout(sidebar_);
    layout->setContentsMargins(dialog_px(4), 0, dialog_px(4), dialog_px(8));
    layout->setSpacing(dialog_px(6));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, dialog_px(4));
    new_group_button_ = new QPushButton(QStringLiteral("+  ") + manage_tr("New Group"), sidebar_);
    new_group_button_->setObjectName(QStringLiteral("ManageAddButton"));
    // Checkable, so that the group form can show it as pressed while a new group is being made.
    new_group_button_->setCheckable(true);
    new_group_button_->setCursor(Qt::PointingHandCursor);
    header->addWidget(new_group_button_);
    layout->addLayout(header);
    rows_ = new ManageGroupListModel;
    list_ = new ReorderListView(rows_, sidebar_);
    list_->setObjectName(QStringLiteral("ManageGroupList"));
    list_->setItemDelegate(new GroupRowDelegate(list_));
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The stretch of 1 gives the list the spare height and keeps the import and export button at
    // the bottom.
    layout->addWidget(list_, 1);
    import_export_button_ = new QPushButton(manage_tr("Import / Export"), sidebar_);
    import_export_button_->setObjectName(QStringLiteral("ManageSidebarAction"));
    import_export_button_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(import_export_button_, 0);
    return sidebar_;
}

void ManageGroupList::fill(const QList<ClipboardGroup>& groups)
{
    // Emptied first, so a group that is gone from the new list is no longer held and its type
    // reads as 0.
    group_types_.clear();
    for (const ClipboardGroup& group : groups)
        group_types_.insert(group.id, int(group.group_type));
    // Blocks only what the list itself emits, until the end of the function; the model's own
    // signals still go out.
    const QSignalBlocker blocker(list_);
    rows_->set_groups(groups, group_list_marker_text);
}

void ManageGroupList::mark_current(std::optional<qint64> group_id)
{
    const QSignalBlocker blocker(list_);
    if (!group_id) {
        // Selection and current row are separate states in an item view, so both are cleared.
        list_->clearSelection();
        list_->set_current_row(-1);
        return;
    }
    // An id that is not in the list leaves the current row unchanged.
    if (const int row = list_->row_of_id(group_id); row >= 0)
        list_->set_current_row(row);
}

void ManageGroupList::set_drop_hint(bool shown)
{
    list_->set_drop_hint(shown, shown ? manage_tr("Drop on a group to move it there") : QString());
}

} // namespace velqa::clipboard
