/*
 * Carries out what the user does in the manage dialog's two lists. An action takes its ids from
 * the shared selection or a row, asks the store for the change, and on success announces it; after
 * a delete or a move between groups the lists are then filled again from the store. A refused
 * delete or group change shows a message and leaves the selection alone, while a refused reorder
 * refills the list. The selection is the state shared with the forms, so it has to be settled
 * before a refresh reads it. The starter groups are also created here.
 */
#include "clipboard/manage/manage_lists.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/clipboard_pins.h"
#include "clipboard/item_predicates.h"
#include "clipboard/manage/content_list_item.h"
#include "clipboard/manage/manage_content_form.h"
#include "clipboard/manage/manage_context.h"
#include "clipboard/manage/manage_group_form.h"
#include "clipboard/manage/manage_group_list.h"
#include "clipboard/manage/manage_item_list.h"
#include "clipboard/manage/manage_row_delegates.h"
#include "clipboard/manage/reorder_list_view.h"
#include "clipboard/store_busy.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "ui/kit/buttons.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/themed_text_styles.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace velqa::clipboard {

namespace {

// The type given to the Image group together with its FilterRule; Favorites is created with type 0
// and no rule.
constexpr int kManageListsFilterGroupType = 3;
// Named through the caller's translator, in the history window's context.
const char* const kFavoritesName = QT_TRANSLATE_NOOP("ClipboardWindow", "Favorites");
const char* const kImageName = QT_TRANSLATE_NOOP("ClipboardWindow", "Image");

// The row under position, made current; invalid where there is none.
QModelIndex current_row_at(ReorderListView* list, const QPoint& position)
{
    // Both menus need this before they open, because their move entries act on the list's current
    // row and not on the row clicked.
    const QModelIndex row = list->indexAt(position);
    if (row.isValid())
        list->setCurrentIndex(row);
    return row;
}

} // namespace

QString delete_group_confirmation_text(const Translator& translate)
{
    return translate("Are you sure you want to delete this group?") + QLatin1Char('\n') +
           translate("Items in the group will be moved back to clipboard history.");
}

void seed_starter_groups(ClipboardManager& manager, ToolSettingsManager& settings, const Translator& translate)
{
    if (settings.clipboard_starter_groups_seeded())
        return;
    if (manager.groups().isEmpty()) {
        if (!manager.create_group(translate(kFavoritesName), std::nullopt, QStringLiteral("⭐"), 0, std::nullopt))
            return; // the next switch-on tries again
        manager.create_group(translate(kImageName), std::nullopt, std::nullopt, kManageListsFilterGroupType,
                             FilterRule{content_kind_name(ContentKind::Image), std::nullopt});
    }
    // Reached also when the store already had groups, so someone who later deletes all of them
    // does not get the starter groups back.
    settings.set_value(QStringLiteral("clipboard_starter_groups_seeded"), true);
}

// Callers pass the source texts untranslated, since both are looked up here.
void show_manage_message(QWidget& window, const char* title, const char* text)
{
    StandardDialog::showMessage(&window, manage_tr(title), manage_tr(text));
}

ManageLists::ManageLists(ManageContext& context) : context_(context) {}

// The parent owns the menu and outlives its use, so the callers that show one also call
// deleteLater once exec returns; otherwise each right-click would leave a menu behind.
QMenu* ManageLists::make_menu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->setStyleSheet(settings_menu_style_sheet());
    return menu;
}

// The row is read when an entry is triggered, not when the menu is built, so it must still be the
// current one at that time.
void ManageLists::add_move_entries(QMenu* menu, ReorderListView* list)
{
    connect(menu->addAction(manage_tr("Move to Top")), &QAction::triggered, this,
            [list] { list->move_row(list->current_row(), 0); });
    // The target is one past the last row: with rows 0 to 4 it is 5, not 4.
    connect(menu->addAction(manage_tr("Move to Bottom")), &QAction::triggered, this,
            [list] { list->move_row(list->current_row(), list->row_count()); });
}

// The list is filled first because holds() is then asked about the new rows. With groups 4, 7 and
// 9 and a current group 12 that is gone, 4 becomes current; without groups there is no current
// one. While a new group is unsaved no row is marked, though the current group is still kept up to
// date.
void ManageLists::refresh_groups()
{
    ManageSelection& shown = context_.selection;
    const QList<ClipboardGroup> groups = context_.store->groups();
    context_.groups->fill(groups);
    if (!shown.current_group || !context_.groups->holds(*shown.current_group))
        shown.current_group = groups.isEmpty() ? std::nullopt : std::optional<qint64>(groups.first().id);
    if (!shown.new_group)
        context_.groups->mark_current(shown.current_group);
}

// Filling the list ends the released state, in the new group's case too. That case comes first, so
// a current group kept in the selection does not bring its items up.
void ManageLists::refresh_contents()
{
    ManageSelection& shown = context_.selection;
    shown.released = false;
    if (shown.new_group) {
        context_.items->show_new_group_hint();
        return;
    }
    context_.items->show_group(current_group_info());
    // Marked after the fill, which replaces the rows. The id stays in the selection, so the open
    // item is found again after each refresh.
    if (shown.detail_item)
        context_.items->mark_current(*shown.detail_item);
}

// The order matters: refresh_contents reads current_group and new_group, so both are set before
// it, and the search is emptied before it so that the new rows are not filtered by the old text. A
// group_id of none is allowed and leads to the list's note for no group.
void ManageLists::select_group(std::optional<qint64> group_id)
{
    ManageSelection& shown = context_.selection;
    shown.current_group = group_id;
    context_.groups->new_group_button()->setChecked(false);
    // refresh_groups marks no row while a new group is unsaved, so the chosen group's row is
    // marked here when that state ends.
    if (shown.new_group) {
        shown.new_group = false;
        if (group_id)
            context_.groups->mark_current(group_id);
    }
    context_.items->clear_search();
    refresh_contents();
    context_.content_form->show_add();
}

void ManageLists::select_group_row(qint64 group_id)
{
    ReorderListView* list = context_.groups->list();
    const int row = list->row_of_id(group_id);
    if (row < 0)
        return;
    // Making the current row current again would change nothing in the list, so the group is
    // selected directly. An id without a row was ignored above.
    if (row == list->current_row())
        select_group(group_id);
    else
        list->set_current_row(row);
}

// Looks the id up in the store's groups at each call, so the name and type are as stored now. The
// result is empty also when an id is set but the store no longer has that group.
std::optional<ClipboardGroup> ManageLists::current_group_info() const
{
    const std::optional<qint64> current = context_.selection.current_group;
    if (!current)
        return std::nullopt;
    for (const ClipboardGroup& group : context_.store->groups()) {
        if (group.id == *current)
            return group;
    }
    return std::nullopt;
}

bool ManageLists::can_move_item_to_group(qint64 item_id, std::optional<qint64> group_id) const
{
    if (!group_id || group_id == context_.selection.current_group)
        return false;
    const ClipboardItem* row = context_.items->record(item_id);
    // An item without a record in the list is judged as plain text with no sub kind, so it may go
    // where text is accepted.
    return group_type_accepts(context_.groups->group_type(*group_id),
                              row ? stored_content_type(*row) : content_kind_name(ContentKind::Text),
                              row ? row->sub_kind : QString());
}

// Checks the target again, whatever the menu or drag showed before, and does nothing if it is not
// accepted.
void ManageLists::move_item_to_group(qint64 item_id, qint64 group_id)
{
    if (!can_move_item_to_group(item_id, group_id))
        return;
    if (!context_.store->move_item_to_group(item_id, group_id)) {
        show_manage_message(context_.window, "Failed", "Failed to move to group");
        return;
    }
    ManageSelection& shown = context_.selection;
    // Noted before the id is reset, as it decides at the end whether the add form replaces the
    // moved item's form. The reset comes before the refresh, which would otherwise try to mark an
    // item that has left the list.
    const bool form_shown = shown.detail_item == item_id;
    if (form_shown)
        shown.detail_item.reset();
    // Both groups changed, the one left and the one entered; 0 stands in when no group is current.
    context_.frame.announce_content_added(shown.current_group.value_or(0));
    context_.frame.announce_content_added(group_id);
    context_.frame.announce_data_changed();
    refresh_contents();
    if (form_shown)
        context_.content_form->show_add();
}

void ManageLists::show_group_menu(const QPoint& position)
{
    ReorderListView* list = context_.groups->list();
    const QModelIndex row = current_row_at(list, position);
    if (!row.isValid())
        return;
    // The entries capture the id and not the index, since the index would go stale if the list
    // were refilled while the menu is up.
    const qint64 group_id = row.data(kGroupIdRole).toLongLong();
    QMenu* menu = make_menu(list);
    connect(menu->addAction(manage_tr("Edit Group")), &QAction::triggered, this,
            [this, group_id] { context_.group_form->show_edit(group_id); });
    menu->addSeparator();
    add_move_entries(menu, list);
    menu->addSeparator();
    connect(menu->addAction(manage_tr("Delete Group")), &QAction::triggered, this,
            [this, group_id] { delete_group(group_id); });
    menu->exec(list->viewport()->mapToGlobal(position));
    menu->deleteLater();
}

void ManageLists::show_item_menu(const QPoint& position)
{
    ReorderListView* list = context_.items->list();
    const QModelIndex row = current_row_at(list, position);
    if (!row.isValid())
        return;
    const qint64 item_id = row.data(kContentIdRole).toLongLong();
    // Delete in this menu goes through delete_current, which acts on the item whose form is shown,
    // so the form is opened first.
    context_.content_form->show_edit(item_id);
    // Empty when the store no longer has the item; pinning is then disabled.
    const std::optional<ClipboardItem> item = context_.store->item(item_id);
    QMenu* menu = make_menu(list);
    QAction* pin = menu->addAction(manage_tr("Pin to Screen"));
    pin->setEnabled(item && can_pin_item(*item));
    connect(pin, &QAction::triggered, this, [this, item_id] {
        create_pin_from_clipboard_item(item_id, context_.store, &context_.window, std::nullopt);
    });
    menu->addSeparator();
    add_move_entries(menu, list);
    QMenu* groups_menu = make_menu(menu);
    groups_menu->setTitle(manage_tr("Move to Group"));
    // The current group is left out, while a group that cannot take the item is listed but
    // disabled.
    for (const ClipboardGroup& group : context_.store->groups()) {
        if (group.id == context_.selection.current_group)
            continue;
        QAction* entry = groups_menu->addAction(manage_group_label(group));
        entry->setEnabled(can_move_item_to_group(item_id, group.id));
        const qint64 group_id = group.id;
        connect(entry, &QAction::triggered, this, [this, item_id, group_id] { move_item_to_group(item_id, group_id); });
    }
    // With no other group the submenu is empty and its entry is disabled. The submenu is a child
    // of menu and is deleted with it.
    menu->addMenu(groups_menu)->setEnabled(!groups_menu->isEmpty());
    menu->addSeparator();
    connect(menu->addAction(manage_tr("Delete")), &QAction::triggered, this, &ManageLists::delete_current);
    menu->exec(list->viewport()->mapToGlobal(position));
    menu->deleteLater();
}

void ManageLists::delete_group(qint64 group_id)
{
    // An import would write the rest of its rows into the group again, and the rows the delete
    // gave back to the history would then count against its limit: asked before the question, and
    // after it, since an import may have begun while it was up.
    if (refused_while_store_busy(&context_.window))
        return;
    const QString question = delete_group_confirmation_text(&manage_tr);
    if (!StandardDialog::askYesNo(&context_.window, manage_tr("Confirm Delete"), question))
        return;
    if (refused_while_store_busy(&context_.window))
        return;
    if (!context_.store->delete_group(group_id)) {
        show_manage_message(context_.window, "Failed", "Failed to delete group");
        return;
    }
    ManageSelection& shown = context_.selection;
    // Ids of the deleted group are dropped before the refresh. If 7 was current among 4, 7 and 9,
    // refresh_groups then picks 4; if 9 was deleted instead, 7 stays.
    if (shown.detail_group == group_id)
        shown.detail_group.reset();
    if (shown.current_group == group_id)
        shown.current_group.reset();
    context_.frame.announce_group_added();
    context_.frame.announce_data_changed();
    refresh_groups();
    // shown is a reference, so this passes the group refresh_groups has just settled on. The
    // create form comes last because select_group ends by showing the add form.
    select_group(shown.current_group);
    context_.group_form->show_create();
}

void ManageLists::delete_current()
{
    ManageSelection& shown = context_.selection;
    // The mode decides which id counts, as both may be set. An id of 0 is not deleted in either
    // mode, and delete_group asks its own question.
    if (shown.detail_mode == u"group" && shown.detail_group && *shown.detail_group != 0) {
        delete_group(*shown.detail_group);
        return;
    }
    if (shown.detail_mode != u"content" || !shown.detail_item || *shown.detail_item == 0)
        return;
    if (!StandardDialog::askYesNo(&context_.window, manage_tr("Confirm Delete"),
                                  manage_tr("Are you sure you want to delete this item?")))
        return;
    if (!context_.store->delete_item(*shown.detail_item)) {
        show_manage_message(context_.window, "Failed", "Failed to delete item");
        return;
    }
    shown.detail_item.reset();
    context_.frame.announce_content_added(shown.current_group.value_or(0));
    context_.frame.announce_data_changed();
    refresh_contents();
    context_.content_form->show_add();
}

// The list already shows the dragged order, so success needs no refill; on refusal the refill puts
// the stored order back.
void ManageLists::on_group_moved(qint64 group_id, std::optional<qint64> before_id, std::optional<qint64> after_id)
{
    if (context_.store->reorder_group(group_id, before_id, after_id)) {
        context_.frame.announce_group_added();
        context_.frame.announce_data_changed();
        return;
    }
    log_error(LogMessage("拖拽分组移动失败"), QStringLiteral("GroupDrag"));
    refresh_groups();
}

// Works as on_group_moved does, but announces the current group, or 0 without one.
void ManageLists::on_item_moved(qint64 item_id, std::optional<qint64> before_id, std::optional<qint64> after_id)
{
    if (context_.store->reorder_item(item_id, before_id, after_id)) {
        context_.frame.announce_content_added(context_.selection.current_group.value_or(0));
        context_.frame.announce_data_changed();
        return;
    }
    log_error(LogMessage("拖拽内容移动失败"), QStringLiteral("ItemDrag"));
    refresh_contents();
}

void ManageLists::open_item(qint64 item_id)
{
    const ManageSelection& shown = context_.selection;
    // The mode is compared too, so an id still held while the group form is shown does not keep
    // the item from opening.
    if (shown.detail_mode == u"content" && shown.detail_item == item_id)
        return;
    context_.content_form->show_edit(item_id);
}

} // namespace velqa::clipboard
