#pragma once
// The manage dialog's actions on its two lists: filling them from the store as the selection
// stands, choosing a group, their menus, deleting, moving items between groups and storing a
// dragged order. The lists' widgets are ManageGroupList's and ManageItemList's; these actions
// read and write the shared selection and open the forms through ManageFrame. Also the starter
// groups of a new store. GUI thread only.

#include "clipboard/clipboard_item.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QPoint;

namespace velqa {
class ToolSettingsManager;
}

namespace velqa::clipboard {

class ClipboardManager;
struct ManageContext;
class ManageGroupList;
class ManageItemList;
class ReorderListView;

using Translator = std::function<QString(const char* source_text)>;

// The question asked before a group is deleted, each sentence translated on its own.
QString delete_group_confirmation_text(const Translator& translate);
// Creates "Favorites" and "Image" the first time clipboard history runs on a store without
// groups; a store that already has groups only gets the flag set.
void seed_starter_groups(ClipboardManager& manager, ToolSettingsManager& settings, const Translator& translate);
// A message box over the dialog, title and text translated in the dialog's context.
void show_manage_message(QWidget& window, const char* title, const char* text);

class ManageLists : public QObject {
    Q_OBJECT
  public:
    ManageLists(ManageContext& context, ManageGroupList& groups, ManageItemList& items);

    // The group list from the store; the current group stays if it is still there, else the first.
    void refresh_groups();
    // The current group's items, or the new group's hint.
    void refresh_contents();
    // The new group's state ends: its button is released and the current group marked again.
    void leave_new_group();
    // group_id becomes the current group: its items are listed and the add form shown.
    void select_group(std::optional<qint64> group_id);
    // The row of group_id becomes current, or, if it is already, the group is chosen again.
    void select_group_row(qint64 group_id);
    std::optional<ClipboardGroup> current_group_info() const;

    // Whether a dragged item of the current group may go into group_id, whose type decides.
    bool can_move_item_to_group(qint64 item_id, std::optional<qint64> group_id) const;
    void move_item_to_group(qint64 item_id, qint64 group_id);
    void show_group_menu(const QPoint& position);
    void show_item_menu(const QPoint& position);
    void delete_group(qint64 group_id);
    // Deletes the group or item whose form is shown, once the user agreed.
    void delete_current();
    // A dragged order stored; the list is filled again when the store refused it.
    void on_group_moved(qint64 group_id, std::optional<qint64> before_id, std::optional<qint64> after_id);
    void on_item_moved(qint64 item_id, std::optional<qint64> before_id, std::optional<qint64> after_id);
    // The item's form, unless it is already shown.
    void open_item(qint64 item_id);

  private:
    QMenu* make_menu(QWidget* parent) const;
    // Move to Top and Move to Bottom, for the list's current row.
    void add_move_entries(QMenu* menu, ReorderListView* list);

    ManageContext& context_;
    ManageGroupList& groups_;
    ManageItemList& items_;
};

} // namespace velqa::clipboard
