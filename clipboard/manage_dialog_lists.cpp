// The manage dialog's two lists: filling them from the store, their menus, deleting, moving
// items between groups, storing a dragged order, and the starter groups of a new store.
#include "clipboard/clipboard_manager.h"
#include "clipboard/clipboard_pins.h"
#include "clipboard/content_list_item.h"
#include "clipboard/group_icons.h"
#include "clipboard/group_row_cache.h"
#include "clipboard/item_predicates.h"
#include "clipboard/manage_dialog.h"
#include "clipboard/manage_group_list_model.h"
#include "clipboard/manage_item_list_model.h"
#include "clipboard/manage_row_delegates.h"
#include "clipboard/reorder_list_view.h"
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

constexpr int kManageListsFilterGroupType = 3;
// Named through the caller's translator, in the history window's context.
const char* const kFavoritesName = QT_TRANSLATE_NOOP("ClipboardWindow", "Favorites");
const char* const kImageName = QT_TRANSLATE_NOOP("ClipboardWindow", "Image");
// Passed as the limit when the ids of a group are read. The count label is taken from the rows
// that were listed, not from a separate total.
constexpr qint64 kGroupItemLimit = 100000;

// Returns source text for tr_text. Type 0 and unknown types give null, which group_marker_text
// turns into an empty string, so such groups carry no marker.
const char* group_marker(qint64 group_type)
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

QString group_marker_text(qint64 group_type)
{
    const char* marker = group_marker(group_type);
    return marker ? ManageDialog::tr_text(marker) : QString();
}

QString manage_lists_group_label(const ClipboardGroup& group)
{
    return effective_group_icon(group) + QStringLiteral("  ") + group.name;
}

} // namespace

QString delete_group_confirmation_text(const Translator& translate)
{
    return translate("Are you sure you want to delete this group?") + QLatin1Char('\n') +
           translate("Items in the group will be moved back to clipboard history.");
}

// Runs its check once per settings store: the flag is also set when groups already exist and
// nothing is created. A user who later deletes every group therefore does not get the starter
// groups back.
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

// Both arguments are untranslated source texts and are translated here. Passing a string that went
// through tr_text already would look it up twice.
void ManageDialog::show_message(const char* title, const char* text)
{
    StandardDialog::showMessage(this, tr_text(title), tr_text(text));
}

// The parent owns the menu, and the parents used here are long-lived lists, so callers that show a
// menu also delete it afterwards; otherwise one menu would pile up for each right-click.
QMenu* ManageDialog::make_menu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->setStyleSheet(settings_menu_style_sheet());
    return menu;
}

// Keeps the current group if the store still has it, otherwise takes the first one, or none when
// the store is empty. With groups 4, 7 and 9 and current group 7, deleting 7 makes 4 current.
// group_types_ is rebuilt on the way, and can_move_item_to_group relies on it.
void ManageDialog::refresh_groups()
{
    const QList<ClipboardGroup> groups = store_->groups();
    group_types_.clear();
    for (const ClipboardGroup& group : groups)
        group_types_.insert(group.id, int(group.group_type));
    if (!current_group_ || !group_types_.contains(*current_group_))
        current_group_ = groups.isEmpty() ? std::nullopt : std::optional<qint64>(groups.first().id);
    // Refilling the rows and marking the current one must not look like a choice by the user.
    // While a new group is unsaved no row is marked, although current_group_ keeps its value.
    const QSignalBlocker blocker(group_list_);
    group_rows_->set_groups(groups, group_marker_text);
    if (const int row = group_list_->row_of_id(current_group_); row >= 0 && !new_group_flag_)
        group_list_->set_current_row(row);
}

// The add button and the search field have three states: hidden for a filter group, visible but
// disabled without a group, and usable for the rest. The edit button only needs some group to
// exist.
void ManageDialog::update_content_controls(const std::optional<ClipboardGroup>& group)
{
    const bool filter = group && group->group_type == kManageListsFilterGroupType;
    edit_button_->setVisible(group.has_value());
    add_content_button_->setVisible(!filter);
    add_content_button_->setEnabled(group && !filter);
    search_edit_->setVisible(!filter);
    search_edit_->setEnabled(group && !filter);
}

// Rebuilds the content column from current_group_. A missing group and a filter group each end
// early with an explanatory text, after the old rows have been cleared, so rows of the previous
// group cannot stay behind.
void ManageDialog::refresh_contents()
{
    released_ = false;
    // While a new group is unsaved the column shows a hint in place of any group's items. Code
    // that ends this state must clear new_group_flag_ before calling here, as
    // leave_new_group_state does.
    if (new_group_flag_) {
        show_new_group_hint();
        return;
    }
    const std::optional<ClipboardGroup> group = current_group_info();
    update_content_controls(group);
    // Covers clearing, filling and reselecting, so the current row's changes in between go
    // unreported. It is not const because it is released by hand further down.
    QSignalBlocker blocker(content_list_);
    content_rows_->clear();
    rows_hidden_ = false;
    if (!group) {
        content_title_label_->setText(tr_text("No Group"));
        count_label_->clear();
        show_content_empty_state(tr_text("Create a group on the left first"));
        return;
    }
    content_title_label_->setText(manage_lists_group_label(*group));
    if (group->group_type == kManageListsFilterGroupType) {
        count_label_->clear();
        show_content_empty_state(tr_text("Filter groups store no content; they show the clipboard history that "
                                         "matches the chosen type and source app"));
        return;
    }
    // Ids only: each row reads its record when it is first shown.
    content_rows_->fill(store_, store_->group_item_ids(group->id, kGroupItemLimit));
    count_label_->setText(velqa::tr_n("%n item(s)", "ManageDialog", content_list_->row_count()));
    // Marks the item whose form is open again after the refill. If it is not among the new rows,
    // no row is selected here.
    if (const int row = content_list_->row_of_id(detail_item_); row >= 0)
        content_list_->set_current_row(row);
    // Signals are back on before the filter runs, so what the list reports from here on reaches
    // its listeners. The filter has to be applied again because the rows are new while the search
    // text has stayed.
    blocker.unblock();
    apply_search_filter(search_edit_->text());
}

// Decides from cached data only, without reading the store. A group id missing from group_types_
// counts as type 0, and an item whose record is not available counts as plain text with no
// sub-kind.
bool ManageDialog::can_move_item_to_group(qint64 item_id, std::optional<qint64> group_id) const
{
    if (!group_id || group_id == current_group_)
        return false;
    GroupRowCache* records = content_rows_->records();
    const ClipboardItem* row = records ? records->row(item_id) : nullptr;
    return group_type_accepts(group_types_.value(*group_id, 0),
                              row ? stored_content_type(*row) : content_kind_name(ContentKind::Text),
                              row ? row->sub_kind : QString());
}

// The rule is checked again here, so a call from elsewhere than the menu is held to it too. Both
// groups are announced, the one left and the one joined. If the moved item's form was open, it
// gives way to the add form, since the item has left the listed group.
void ManageDialog::move_item_to_group(qint64 item_id, qint64 group_id)
{
    if (!can_move_item_to_group(item_id, group_id))
        return;
    if (!store_->move_item_to_group(item_id, group_id)) {
        show_message("Failed", "Failed to move to group");
        return;
    }
    const bool form_shown = detail_item_ == item_id;
    if (form_shown)
        detail_item_.reset();
    emit content_added(current_group_.value_or(0));
    emit content_added(group_id);
    emit data_changed();
    refresh_contents();
    if (form_shown)
        show_add_content_form();
}

void ManageDialog::show_group_menu(const QPoint& position)
{
    const QModelIndex row = group_list_->indexAt(position);
    if (!row.isValid())
        return;
    // The move entries below act on the list's current row, so the clicked row must become current
    // before the menu opens.
    group_list_->setCurrentIndex(row);
    // The id is taken out now and captured by value, because a model index must not be kept across
    // changes to the model, and the list can be refilled before an entry runs.
    const qint64 group_id = row.data(kGroupIdRole).toLongLong();
    QMenu* menu = make_menu(group_list_);
    connect(menu->addAction(tr_text("Edit Group")), &QAction::triggered, this,
            [this, group_id] { show_edit_group_form(group_id); });
    menu->addSeparator();
    connect(menu->addAction(tr_text("Move to Top")), &QAction::triggered, this,
            [this] { group_list_->move_row(group_list_->current_row(), 0); });
    // move_row takes an insertion row, not a row number, so the count itself is valid: with 5
    // rows, 5 means after the last one.
    connect(menu->addAction(tr_text("Move to Bottom")), &QAction::triggered, this,
            [this] { group_list_->move_row(group_list_->current_row(), group_list_->row_count()); });
    menu->addSeparator();
    connect(menu->addAction(tr_text("Delete Group")), &QAction::triggered, this,
            [this, group_id] { delete_group(group_id); });
    menu->exec(group_list_->viewport()->mapToGlobal(position));
    // exec returns once the menu has closed. Deletion is left to the event loop, so nothing still
    // running for the menu or its actions loses its object.
    menu->deleteLater();
}

void ManageDialog::show_item_menu(const QPoint& position)
{
    const QModelIndex row = content_list_->indexAt(position);
    if (!row.isValid())
        return;
    content_list_->setCurrentIndex(row);
    const qint64 item_id = row.data(kContentIdRole).toLongLong();
    // Not just for display: the Delete entry calls delete_current, which works on detail_mode_ and
    // detail_item_. Opening the form first makes those refer to the clicked item.
    show_edit_content_form(item_id);
    // The item may be gone by now, and the optional is then empty, which leaves the pin entry
    // disabled.
    const std::optional<ClipboardItem> item = store_->item(item_id);
    QMenu* menu = make_menu(content_list_);
    QAction* pin = menu->addAction(tr_text("Pin to Screen"));
    pin->setEnabled(item && can_pin_item(*item));
    connect(pin, &QAction::triggered, this,
            [this, item_id] { create_pin_from_clipboard_item(item_id, store_, this, std::nullopt); });
    menu->addSeparator();
    connect(menu->addAction(tr_text("Move to Top")), &QAction::triggered, this,
            [this] { content_list_->move_row(content_list_->current_row(), 0); });
    connect(menu->addAction(tr_text("Move to Bottom")), &QAction::triggered, this,
            [this] { content_list_->move_row(content_list_->current_row(), content_list_->row_count()); });
    QMenu* groups_menu = make_menu(menu);
    groups_menu->setTitle(tr_text("Move to Group"));
    for (const ClipboardGroup& group : store_->groups()) {
        if (group.id == current_group_)
            continue;
        QAction* entry = groups_menu->addAction(manage_lists_group_label(group));
        // Groups that cannot take the item are still listed, but greyed out. With only the current
        // group in the store the submenu stays empty, and its entry is disabled as a whole.
        entry->setEnabled(can_move_item_to_group(item_id, group.id));
        const qint64 group_id = group.id;
        connect(entry, &QAction::triggered, this, [this, item_id, group_id] { move_item_to_group(item_id, group_id); });
    }
    menu->addMenu(groups_menu)->setEnabled(!groups_menu->isEmpty());
    menu->addSeparator();
    connect(menu->addAction(tr_text("Delete")), &QAction::triggered, this, &ManageDialog::delete_current);
    menu->exec(content_list_->viewport()->mapToGlobal(position));
    menu->deleteLater();
}

// Nothing changes until the store has deleted the group. The order afterwards matters: the stale
// ids are dropped, refresh_groups picks a remaining group, select_group shows it, and only then
// does the create form take over the detail pane.
void ManageDialog::delete_group(qint64 group_id)
{
    const QString question = delete_group_confirmation_text(&ManageDialog::tr_text);
    if (!StandardDialog::askYesNo(this, tr_text("Confirm Delete"), question))
        return;
    if (!store_->delete_group(group_id)) {
        show_message("Failed", "Failed to delete group");
        return;
    }
    if (detail_group_ == group_id)
        detail_group_.reset();
    if (current_group_ == group_id)
        current_group_.reset();
    emit group_added();
    emit data_changed();
    refresh_groups();
    select_group(current_group_);
    show_create_group_form();
}

// The open form decides what is deleted. A new group's form has no detail_group_, so it falls
// through to the second check and nothing happens; an id of 0 also counts as nothing to delete.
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
    detail_item_.reset();
    emit content_added(current_group_.value_or(0));
    emit data_changed();
    refresh_contents();
    show_add_content_form();
}

// After success the list is not refilled, as it already shows the order the move left. After a
// failure it is refilled from the store, which puts the row back. A neighbour id is none when the
// row is now at that end of the list.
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

// Works like on_group_moved, but announces the current group as the one whose content changed and
// restores the content list on failure.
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

void ManageDialog::set_group_drop_hint(bool shown)
{
    group_list_->set_drop_hint(shown, shown ? tr_text("Drop on a group to move it there") : QString());
}

// The guard keeps a repeated report for the same item from rebuilding its form, which would
// replace unsaved typing with the stored text.
void ManageDialog::open_item(qint64 item_id)
{
    if (detail_mode_ == u"content" && detail_item_ == item_id)
        return;
    show_edit_content_form(item_id);
}

} // namespace velqa::clipboard
