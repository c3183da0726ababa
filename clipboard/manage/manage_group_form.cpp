// The manage dialog's group form: a new or existing group's fields (from ManageGroupFields), the
// header that follows the chosen type, leaving the unsaved new group, and the group save.
#include "clipboard/clipboard_manager.h"
#include "clipboard/item_row_assets.h"
#include "clipboard/kind_info.h"
#include "clipboard/manage/group_icon_picker.h"
#include "clipboard/manage/group_icons.h"
#include "clipboard/manage/hint_label.h"
#include "clipboard/manage/manage_dialog.h"
#include "clipboard/manage/manage_group_fields.h"
#include "clipboard/manage/manage_group_list.h"
#include "clipboard/manage/manage_item_list.h"
#include "clipboard/manage/manage_saves.h"
#include "clipboard/manage/option_card.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velqa::clipboard {

namespace {

constexpr int kFilterType = 3;

struct HeaderText {
    const char* edit_title;
    const char* new_title;
    const char* note;
};

// By type: the title of an existing and of a new group, and the note under it.
const HeaderText kHeaders[] = {
    {QT_TRANSLATE_NOOP("ManageDialog", "Edit General Group"), QT_TRANSLATE_NOOP("ManageDialog", "New General Group"),
     QT_TRANSLATE_NOOP("ManageDialog",
                       "General groups allow any content; selecting an item pastes content or files to the target")},
    {QT_TRANSLATE_NOOP("ManageDialog", "Edit Quick Launch Group"),
     QT_TRANSLATE_NOOP("ManageDialog", "New Quick Launch Group"),
     QT_TRANSLATE_NOOP("ManageDialog",
                       "Quick launch groups accept files, folder paths and links; selecting an item opens them")},
    {QT_TRANSLATE_NOOP("ManageDialog", "Edit Hidden Group"), QT_TRANSLATE_NOOP("ManageDialog", "New Hidden Group"),
     QT_TRANSLATE_NOOP("ManageDialog",
                       "Hidden groups are not displayed on the clipboard panel; changing to General Group restores "
                       "visibility")},
    {QT_TRANSLATE_NOOP("ManageDialog", "Edit Filter Group"), QT_TRANSLATE_NOOP("ManageDialog", "New Filter Group"),
     QT_TRANSLATE_NOOP("ManageDialog", "Filter groups store no content; they show the clipboard history that "
                                       "matches the chosen type and source app")},
};

} // namespace

void ManageDialog::show_create_group_form()
{
    detail_mode_ = QStringLiteral("group");
    clear_detail_layout();
    set_footer_buttons(tr_text("Create"), false);
    detail_group_.reset();
    groups_->new_group_button()->setChecked(true);
    if (!new_group_flag_) {
        new_group_flag_ = true;
        groups_->mark_current(std::nullopt);
        refresh_contents();
    }
    group_fields_->build(detail_content_, detail_layout_, QString(), default_group_icon(0, std::nullopt), 0, true,
                         std::nullopt);
    update_group_form_header();
    finish_detail_pane();
    if (LineEdit* name_edit = group_fields_->name_edit())
        name_edit->setFocus(Qt::OtherFocusReason);
}

void ManageDialog::leave_new_group_state()
{
    groups_->new_group_button()->setChecked(false);
    if (!new_group_flag_)
        return;
    new_group_flag_ = false;
    if (current_group_)
        groups_->mark_current(current_group_);
    refresh_contents();
}

void ManageDialog::show_edit_group_form(qint64 group_id)
{
    std::optional<ClipboardGroup> group;
    for (const ClipboardGroup& candidate : store_->groups()) {
        if (candidate.id == group_id)
            group = candidate;
    }
    if (!group)
        return;
    leave_new_group_state();
    detail_mode_ = QStringLiteral("group");
    clear_detail_layout();
    set_footer_buttons(tr_text("Save"), true);
    detail_group_ = group_id;
    const bool filter_allowed = group->group_type == kFilterType || store_->group_items(group_id, 0, 1).isEmpty();
    group_fields_->build(detail_content_, detail_layout_, group->name, effective_group_icon(*group),
                         int(group->group_type), filter_allowed, group->filter_rule);
    update_group_form_header();
    finish_detail_pane();
}

void ManageDialog::on_group_type_changed()
{
    const std::optional<FilterRule> rule = group_fields_->current_filter_rule();
    const bool empty_rule = rule && !rule->kind && !rule->app;
    save_button_->setEnabled(!empty_rule);
    save_button_->setToolTip(empty_rule ? tr_text("Choose a content type or a source app") : QString());
    update_group_form_header();
}

void ManageDialog::update_group_form_header()
{
    if (!group_fields_->built())
        return;
    const HeaderText& header = kHeaders[group_fields_->current_group_type()];
    detail_title_label_->setText(tr_text(detail_group_ ? header.edit_title : header.new_title));
    detail_note_label_->setText(tr_text(header.note));
    detail_note_label_->setVisible(!detail_note_label_->text().isEmpty());
}

void ManageDialog::save_group_form()
{
    if (!group_fields_->name_edit())
        return;
    const QString name = group_fields_->name_edit()->text().trimmed();
    if (name.isEmpty()) {
        show_message("Hint", "Please enter group name");
        return;
    }
    if (group_name_taken(store_->groups(), name, detail_group_)) {
        show_message("Hint", "A group with this name already exists");
        return;
    }
    const QString typed = group_fields_->typed_icon();
    const QString icon = typed.isEmpty() ? default_group_icon(0, std::nullopt) : typed;
    const SaveResult result = save_group(*store_, detail_group_, name, icon, group_fields_->current_group_type(),
                                         group_fields_->current_filter_rule());
    if (!result.ok) {
        if (result.error == u"create_group_failed")
            show_message("Failed", "Failed to create group");
        else
            show_message("Failed", "Failed to update group");
        return;
    }
    emit group_added();
    emit data_changed();
    if (result.action == u"created" && result.id)
        current_group_ = result.id;
    refresh_groups();
    if (result.action == u"created") {
        select_group(current_group_);
        return;
    }
    refresh_contents();
    if (detail_group_)
        show_edit_group_form(*detail_group_);
}

void ManageDialog::on_save_clicked()
{
    if (detail_mode_ == u"group")
        save_group_form();
    else if (detail_mode_ == u"content")
        save_content();
}

} // namespace velqa::clipboard
