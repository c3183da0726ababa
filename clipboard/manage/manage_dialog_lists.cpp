// The manage dialog's actions on its two lists: filling them from the store, their menus,
// deleting, moving items between groups, storing a dragged order, and the starter groups of a
// new store.
#include "clipboard/clipboard_manager.h"
#include "clipboard/clipboard_pins.h"
#include "clipboard/item_predicates.h"
#include "clipboard/manage/content_list_item.h"
#include "clipboard/manage/manage_dialog.h"
#include "clipboard/manage/manage_group_list.h"
#include "clipboard/manage/manage_item_list.h"
#include "clipboard/manage/manage_row_delegates.h"
#include "clipboard/manage/reorder_list_view.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/themed_text_styles.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

namespace velqa::clipboard {

namespace {

// The type handed to create_group together with a FilterRule. The group form's
// kGroupFieldsFilterType holds the same number, so the two must change together.
constexpr int kManageListsFilterGroupType = 3;
// Named through the caller's translator, in the history window's context.
const char* const kFavoritesName = QT_TRANSLATE_NOOP("ClipboardWindow", "Favorites");
const char* const kImageName = QT_TRANSLATE_NOOP("ClipboardWindow", "Image");

} // namespace

// The two sentences are translated separately and joined by a line break, so each needs its own
// entry in the translation.
QString delete_group_confirmation_text(const Translator& translate)
{
    return translate("Are you sure you want to delete this group?") + QLatin1Char('\n') +
           translate("Items in the group will be moved back to clipboard history.");
}

// The flag is set after the starters were made, and also when the store already held groups. A
// user who later deletes all groups therefore does not get the starters back. When Favorites
// cannot be created, the flag stays off.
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
    settings.set_value(QStringLiteral("clipboard_starter_groups_seeded"), true);
}

// Takes untranslated source texts and translates them here, so callers pass plain literals.
void ManageDialog::show_message(const char* title, const char* text)
{
    StandardDialog::showMessage(this, tr_text(title), tr_text(text));
}

// The parent owns the menu. One made on a list would stay until the list goes, hence the
// deleteLater after exec in both menu methods; the submenu made on another menu goes with that
// menu.
QMenu* ManageDialog::make_menu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->setStyleSheet(settings_menu_style_sheet());
    return menu;
}

// Refills the sidebar and settles current_group_, which refresh_contents and the move checks then
// rely on.
void ManageDialog::refresh_groups()
{
    const QList<ClipboardGroup> groups = store_->groups();
    groups_->fill(groups);
    // A current group that is still listed is kept, otherwise the first one takes over. With
    // groups 4, 7 and 9 and a deleted current group 7, the list holds 4 and 9 and the current
    // group becomes 4; an empty store leaves none.
    if (!current_group_ || !groups_->holds(*current_group_))
        current_group_ = groups.isEmpty() ? std::nullopt : std::optional<qint64>(groups.first().id);
    // While a new group is being entered no row is marked, as the form belongs to none of them.
    if (!new_group_flag_)
        groups_->mark_current(current_group_);
}

void ManageDialog::refresh_contents()
{
    released_ = false;
    if (new_group_flag_) {
        items_->show_new_group_hint();
        return;
    }
    items_->show_group(current_group_info());
    // The mark is set after the fill, from the item the detail column still shows, so list and
    // form keep agreeing.
    if (detail_item_)
        items_->mark_current(*detail_item_);
}

// The menu uses this to enable its entries and move_item_to_group to check again. No target and
// the current group are both refused; beyond that the target's type decides. An item the list has
// no record of is judged as plain text without a sub kind.
bool ManageDialog::can_move_item_to_group(qint64 item_id, std::optional<qint64> group_id) const
{
    if (!group_id || group_id == current_group_)
        return false;
    const ClipboardItem* row = items_->record(item_id);
    return group_type_accepts(groups_->group_type(*group_id),
                              row ? stored_content_type(*row) : content_kind_name(ContentKind::Text),
                              row ? row->sub_kind : QString());
}

void ManageDialog::move_item_to_group(qint64 item_id, qint64 group_id)
{
    if (!can_move_item_to_group(item_id, group_id))
        return;
    if (!store_->move_item_to_group(item_id, group_id)) {
        show_message("Failed", "Failed to move to group");
        return;
    }
    // Compared before the reset and kept for the end. detail_item_ must be empty before the
    // signals and the refill, or refresh_contents would try to mark an item that has left this
    // group.
    const bool form_shown = detail_item_ == item_id;
    if (form_shown)
        detail_item_.reset();
    // Both ends of the move are announced: the group the item left, or 0 when there is no current
    // group, and the one it joined.
    emit content_added(current_group_.value_or(0));
    emit content_added(group_id);
    emit data_changed();
    refresh_contents();
    if (form_shown)
        show_add_content_form();
}

void ManageDialog::show_group_menu(const QPoint& position)
{
    const QModelIndex row = groups_->list()->indexAt(position);
    if (!row.isValid())
        return;
    // The two move actions work on the list's current row when they are triggered, so the row
    // under the pointer has to become current first. Edit and delete carry the group's id instead.
    groups_->list()->setCurrentIndex(row);
    const qint64 group_id = row.data(kGroupIdRole).toLongLong();
    QMenu* menu = make_menu(groups_->list());
    connect(menu->addAction(tr_text("Edit Group")), &QAction::triggered, this,
            [this, group_id] { show_edit_group_form(group_id); });
    menu->addSeparator();
    connect(menu->addAction(tr_text("Move to Top")), &QAction::triggered, this,
            [this] { groups_->list()->move_row(groups_->list()->current_row(), 0); });
    // The target is the position behind the last row: with 5 rows that is 5, not 4.
    connect(menu->addAction(tr_text("Move to Bottom")), &QAction::triggered, this,
            [this] { groups_->list()->move_row(groups_->list()->current_row(), groups_->list()->row_count()); });
    menu->addSeparator();
    connect(menu->addAction(tr_text("Delete Group")), &QAction::triggered, this,
            [this, group_id] { delete_group(group_id); });
    // exec returns once the menu is closed, and the chosen action has run by then. The menu is
    // deleted through the event loop, not while its own signals may still be on the stack.
    menu->exec(groups_->list()->viewport()->mapToGlobal(position));
    menu->deleteLater();
}

void ManageDialog::show_item_menu(const QPoint& position)
{
    const QModelIndex row = items_->list()->indexAt(position);
    if (!row.isValid())
        return;
    items_->list()->setCurrentIndex(row);
    const qint64 item_id = row.data(kContentIdRole).toLongLong();
    // Delete below takes no id: delete_current works on what the detail column shows. The item's
    // form is therefore opened before the menu.
    show_edit_content_form(item_id);
    const std::optional<ClipboardItem> item = store_->item(item_id);
    QMenu* menu = make_menu(items_->list());
    QAction* pin = menu->addAction(tr_text("Pin to Screen"));
    // An item that is no longer in the store leaves the entry visible but disabled.
    pin->setEnabled(item && can_pin_item(*item));
    connect(pin, &QAction::triggered, this,
            [this, item_id] { create_pin_from_clipboard_item(item_id, store_, this, std::nullopt); });
    menu->addSeparator();
    connect(menu->addAction(tr_text("Move to Top")), &QAction::triggered, this,
            [this] { items_->list()->move_row(items_->list()->current_row(), 0); });
    connect(menu->addAction(tr_text("Move to Bottom")), &QAction::triggered, this,
            [this] { items_->list()->move_row(items_->list()->current_row(), items_->list()->row_count()); });
    QMenu* groups_menu = make_menu(menu);
    groups_menu->setTitle(tr_text("Move to Group"));
    for (const ClipboardGroup& group : store_->groups()) {
        if (group.id == current_group_)
            continue;
        QAction* entry = groups_menu->addAction(manage_group_label(group));
        // A group that cannot take the item stays in the submenu, disabled; the current group is
        // left out altogether.
        entry->setEnabled(can_move_item_to_group(item_id, group.id));
        // The list of groups lives only as long as the loop, while the action fires later, so the
        // lambda takes a copy of the id.
        const qint64 group_id = group.id;
        connect(entry, &QAction::triggered, this, [this, item_id, group_id] { move_item_to_group(item_id, group_id); });
    }
    // With no other group to move to, the submenu is empty and its entry is disabled.
    menu->addMenu(groups_menu)->setEnabled(!groups_menu->isEmpty());
    menu->addSeparator();
    connect(menu->addAction(tr_text("Delete")), &QAction::triggered, this, &ManageDialog::delete_current);
    menu->exec(items_->list()->viewport()->mapToGlobal(position));
    menu->deleteLater();
}

// Asks first, then deletes in the store; a refusal or a failure leaves the dialog's state as it
// was.
void ManageDialog::delete_group(qint64 group_id)
{
    const QString question = delete_group_confirmation_text(&ManageDialog::tr_text);
    if (!StandardDialog::askYesNo(this, tr_text("Confirm Delete"), question))
        return;
    if (!store_->delete_group(group_id)) {
        show_message("Failed", "Failed to delete group");
        return;
    }
    // Both ids are dropped before the signals, so listeners that look back at the dialog do not
    // meet the deleted group.
    if (detail_group_ == group_id)
        detail_group_.reset();
    if (current_group_ == group_id)
        current_group_.reset();
    emit group_added();
    emit data_changed();
    // The order matters: refresh_groups picks the first remaining group when the current one was
    // deleted, and select_group then needs that choice.
    refresh_groups();
    select_group(current_group_);
    show_create_group_form();
}

// Deletes whatever the detail column shows. An id of 0 counts as nothing to delete, like a missing
// one. A group is passed on to delete_group, which asks its own question.
void ManageDialog::delete_current()
{
    if (detail_mode_ == u"group" && detail_group_ && *detail_group_ != 0) {
        delete_group(*detail_group_);
        return;
    }
    if (detail_mode_ != u"content" || !detail_item_ || *detail_item_ == 0)
        return;
    if (!StandardDialog::askYesNo(this, tr_text("Confirm Delete"),
                                  tr_text("Are you sure you want to delete this item?")))
        return;
    if (!store_->delete_item(*detail_item_)) {
        show_message("Failed", "Failed to delete item");
        return;
    }
    // Emptied before refresh_contents, which would otherwise look for the deleted item's row to
    // mark it.
    detail_item_.reset();
    emit content_added(current_group_.value_or(0));
    emit data_changed();
    refresh_contents();
    show_add_content_form();
}

// Success leaves the list alone, as it already shows the new order. When the store refuses, the
// list is filled from the store again, which puts the dragged row back. group_added serves here as
// the signal for a changed order too.
void ManageDialog::on_group_moved(qint64 group_id, std::optional<qint64> before_id, std::optional<qint64> after_id)
{
    if (store_->reorder_group(group_id, before_id, after_id)) {
        emit group_added();
        emit data_changed();
        return;
    }
    log_error(LogMessage("拖拽分组移动失败"), QStringLiteral("GroupDrag"));
    refresh_groups();
}

// Works as on_group_moved does, for the items of the current group; content_added carries 0 when
// there is none.
void ManageDialog::on_item_moved(qint64 item_id, std::optional<qint64> before_id, std::optional<qint64> after_id)
{
    if (store_->reorder_item(item_id, before_id, after_id)) {
        emit content_added(current_group_.value_or(0));
        emit data_changed();
        return;
    }
    log_error(LogMessage("拖拽内容移动失败"), QStringLiteral("ItemDrag"));
    refresh_contents();
}

void ManageDialog::open_item(qint64 item_id)
{
    // The form already showing this item is left as it is, so that text typed into it is not
    // replaced by the stored one.
    if (detail_mode_ == u"content" && detail_item_ == item_id)
        return;
    show_edit_content_form(item_id);
}

} // namespace velqa::clipboard
