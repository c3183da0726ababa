/*
 * Both ways into the form, show_create and show_edit, clear the detail column, record in the
 * shared selection which group it stands for, have the group fields build into it, and then set
 * the header from the type those fields hold. An empty detail_group means a group not yet created;
 * it picks the title and tells save whether a busy store matters. save checks the name, writes
 * through save_group and refreshes the lists, then selects a created group or rebuilds the form of
 * an updated one.
 */
#include "clipboard/manage/manage_group_form.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/item_row_assets.h"
#include "clipboard/kind_info.h"
#include "clipboard/manage/group_icon_picker.h"
#include "clipboard/manage/group_icons.h"
#include "clipboard/manage/hint_label.h"
#include "clipboard/manage/manage_context.h"
#include "clipboard/manage/manage_detail_pane.h"
#include "clipboard/manage/manage_group_fields.h"
#include "clipboard/manage/manage_group_list.h"
#include "clipboard/manage/manage_item_list.h"
#include "clipboard/manage/manage_lists.h"
#include "clipboard/manage/manage_saves.h"
#include "clipboard/manage/option_card.h"
#include "clipboard/store_busy.h"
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

// Also the index of the filter row in kHeaders.
constexpr int kFilterType = 3;

// Holds source texts only: QT_TRANSLATE_NOOP marks them for extraction, and update_header
// translates the one it shows. The rows are indexed by group type, so their order has to match the
// type numbers 0 to 3.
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

ManageGroupForm::ManageGroupForm(ManageContext& context) : context_(context) {}

void ManageGroupForm::show_create()
{
    ManageSelection& shown = context_.selection;
    shown.detail_mode = QStringLiteral("group");
    context_.frame.clear_detail();
    ManageDetailPane& detail = *context_.detail;
    detail.set_footer_buttons(manage_tr("Create"), false);
    // Cleared before update_header and save read it: without a group id the header takes new_title
    // and save creates instead of updating.
    shown.detail_group.reset();
    context_.groups->new_group_button()->setChecked(true);
    // Only the step into the new group state clears the current row and refreshes the contents.
    // Calling this again while a new group is already shown just rebuilds the form with empty
    // fields. current_group stays set, so leave_new_group can return to it.
    if (!shown.new_group) {
        shown.new_group = true;
        context_.groups->mark_current(std::nullopt);
        context_.lists->refresh_contents();
    }
    // Starts as an ordinary group, type 0, with no name and that type's default icon. The filter
    // card is offered because a group not yet created holds no items.
    context_.group_fields->build(detail.content(), detail.layout(), QString(), default_group_icon(0, std::nullopt), 0,
                                 true, std::nullopt);
    // Has to follow build, since the header is chosen by the checked type card.
    update_header();
    detail.finish();
    if (LineEdit* name_edit = context_.group_fields->name_edit())
        name_edit->setFocus(Qt::OtherFocusReason);
}

// Takes back what show_create marked: the button is unchecked and the row of the group that was
// current before is marked again. When no new group was shown it stops after the button, so
// show_edit can call it every time.
void ManageGroupForm::leave_new_group()
{
    ManageSelection& shown = context_.selection;
    context_.groups->new_group_button()->setChecked(false);
    if (!shown.new_group)
        return;
    shown.new_group = false;
    if (shown.current_group)
        context_.groups->mark_current(shown.current_group);
    context_.lists->refresh_contents();
}

// Looks the group up in the store before touching anything, so an id the store no longer has
// leaves the present form and selection as they are.
void ManageGroupForm::show_edit(qint64 group_id)
{
    std::optional<ClipboardGroup> group;
    for (const ClipboardGroup& candidate : context_.store->groups()) {
        if (candidate.id == group_id)
            group = candidate;
    }
    if (!group)
        return;
    leave_new_group();
    context_.selection.detail_mode = QStringLiteral("group");
    context_.frame.clear_detail();
    ManageDetailPane& detail = *context_.detail;
    detail.set_footer_buttons(manage_tr("Save"), true);
    // Set before update_header, which then takes edit_title, and kept for save, which updates this
    // group.
    context_.selection.detail_group = group_id;
    // A filter group stores no content, so a group that holds items is not offered the filter
    // card; one item is enough to tell. A group that is already a filter keeps its card without
    // asking for items.
    const bool filter_allowed =
        group->group_type == kFilterType || context_.store->group_items(group_id, 0, 1).isEmpty();
    context_.group_fields->build(detail.content(), detail.layout(), group->name, effective_group_icon(*group),
                                 int(group->group_type), filter_allowed, group->filter_rule);
    update_header();
    detail.finish();
}

// Keeps a filter that would match on nothing from being saved. With the filter type and neither
// kind nor app chosen, the save button is disabled and its tooltip says why; with either one set,
// or with another type, which has no rule at all, it is enabled and the tooltip is emptied.
void ManageGroupForm::on_type_changed()
{
    const std::optional<FilterRule> rule = context_.group_fields->current_filter_rule();
    const bool empty_rule = rule && !rule->kind && !rule->app;
    QPushButton* save_button = context_.detail->save_button();
    save_button->setEnabled(!empty_rule);
    save_button->setToolTip(empty_rule ? manage_tr("Choose a content type or a source app") : QString());
    update_header();
}

void ManageGroupForm::update_header()
{
    // Without built fields there is no checked card to take an index into kHeaders from.
    if (!context_.group_fields->built())
        return;
    // For example, type 3 with detail_group set shows "Edit Filter Group"; the same type without
    // it shows "New Filter Group".
    const HeaderText& header = kHeaders[context_.group_fields->current_group_type()];
    QLabel* note = context_.detail->note_label();
    context_.detail->title_label()->setText(
        manage_tr(context_.selection.detail_group ? header.edit_title : header.new_title));
    note->setText(manage_tr(header.note));
    note->setVisible(!note->text().isEmpty());
}

void ManageGroupForm::save()
{
    ManageGroupFields& fields = *context_.group_fields;
    if (!fields.name_edit())
        return;
    ManageSelection& shown = context_.selection;
    // Trimmed before the checks, so a name of spaces counts as empty and " Work " is compared and
    // stored as "Work".
    const QString name = fields.name_edit()->text().trimmed();
    if (name.isEmpty()) {
        show_manage_message(context_.window, "Hint", "Please enter group name");
        return;
    }
    if (group_name_taken(context_.store->groups(), name, shown.detail_group)) {
        show_manage_message(context_.window, "Hint", "A group with this name already exists");
        return;
    }
    // An import finds its groups by name and takes rows by type at every step: a group it writes
    // into renamed or retyped meanwhile would be made again or refuse the rest. A new group waits
    // for nothing.
    if (shown.detail_group && refused_while_store_busy(&context_.window))
        return;
    const QString typed = fields.typed_icon();
    const QString icon = typed.isEmpty() ? default_group_icon(0, std::nullopt) : typed;
    const SaveResult result = save_group(*context_.store, shown.detail_group, name, icon, fields.current_group_type(),
                                         fields.current_filter_rule());
    // A failed write returns before any announcement or refresh, so the form keeps what was typed.
    if (!result.ok) {
        if (result.error == u"create_group_failed")
            show_manage_message(context_.window, "Failed", "Failed to create group");
        else
            show_manage_message(context_.window, "Failed", "Failed to update group");
        return;
    }
    context_.frame.announce_group_added();
    context_.frame.announce_data_changed();
    // The new id becomes the current group before the lists are refreshed, and select_group below
    // is given it.
    if (result.action == u"created" && result.id)
        shown.current_group = result.id;
    context_.lists->refresh_groups();
    if (result.action == u"created") {
        context_.lists->select_group(shown.current_group);
        return;
    }
    context_.lists->refresh_contents();
    // Builds the form again from the store, so the fields and the choice of offering the filter
    // card show the group as saved.
    if (shown.detail_group)
        show_edit(*shown.detail_group);
}

} // namespace velqa::clipboard
