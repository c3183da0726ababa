// The manage dialog's group form: a new or existing group's name with its icon preview, the
// four type cards, the filter of a filter group and the icon picker, the header that follows the
// chosen type, the content column's hint while a new group is unsaved, and the group save.
#include "clipboard/clipboard_manager.h"
#include "clipboard/group_icon_picker.h"
#include "clipboard/group_icons.h"
#include "clipboard/hint_label.h"
#include "clipboard/item_row_assets.h"
#include "clipboard/kind_info.h"
#include "clipboard/manage_dialog.h"
#include "clipboard/manage_group_list.h"
#include "clipboard/manage_item_list.h"
#include "clipboard/manage_saves.h"
#include "clipboard/option_card.h"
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

// The type serves as the button id and as the index into type_cards_, so it has to stay within
// that array. The icon key is a function, called when the form is built and not while static
// objects are still being initialised.
struct TypeCard {
    int type;
    const char* title;
    const char* description;
    const QString& (*icon_key)();
};

const TypeCard kTypeCards[] = {
    {0, QT_TRANSLATE_NOOP("ManageDialog", "General"), QT_TRANSLATE_NOOP("ManageDialog", "Paste text or files"),
     &group_type_key_normal},
    {1, QT_TRANSLATE_NOOP("ManageDialog", "Quick Launch"),
     QT_TRANSLATE_NOOP("ManageDialog", "Open files, folders or links"), &group_type_key_file},
    {2, QT_TRANSLATE_NOOP("ManageDialog", "Hidden"), QT_TRANSLATE_NOOP("ManageDialog", "Not shown on the panel"),
     &group_type_key_hidden},
    {3, QT_TRANSLATE_NOOP("ManageDialog", "Filter"), QT_TRANSLATE_NOOP("ManageDialog", "By type or source"),
     &group_type_key_filter},
};

// The filter's kind names, translated here from the kind table's source texts.
[[maybe_unused]] const char* const kKindLabels[] = {
    QT_TRANSLATE_NOOP("ManageDialog", "Text"),  QT_TRANSLATE_NOOP("ManageDialog", "Link"),
    QT_TRANSLATE_NOOP("ManageDialog", "Color"), QT_TRANSLATE_NOOP("ManageDialog", "Path"),
    QT_TRANSLATE_NOOP("ManageDialog", "Image"), QT_TRANSLATE_NOOP("ManageDialog", "File"),
};

// kHeaders is indexed directly by group type, so its rows must stay in the order 0 to 3 and a new
// type needs a row at its own position.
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

QString app_display_name(const QString& name)
{
    if (name.compare(QLatin1String("velqa"), Qt::CaseInsensitive) == 0)
        return ManageDialog::tr_text("Velqa (this app)");
    return source_app_display_name(name);
}

} // namespace

// Can be called again while a new group is already being made: the form is then rebuilt empty, but
// the lists are left alone.
void ManageDialog::show_create_group_form()
{
    detail_mode_ = QStringLiteral("group");
    clear_detail_layout();
    set_footer_buttons(tr_text("Create"), false);
    // An unset detail_group_ marks the form as one for a new group: the header takes the "New"
    // title and the save gets no id to update. It must be cleared before update_group_form_header
    // runs.
    detail_group_.reset();
    groups_->new_group_button()->setChecked(true);
    if (!new_group_flag_) {
        // Set before refresh_contents, which tests it to show the hint instead of items.
        // current_group_ is left untouched although no row is marked, so leave_new_group_state can
        // mark the same group again.
        new_group_flag_ = true;
        groups_->mark_current(std::nullopt);
        refresh_contents();
    }
    build_group_fields(QString(), default_group_icon(0, std::nullopt), 0, true, std::nullopt);
    update_group_form_header();
    finish_detail_pane();
    if (group_name_edit_)
        group_name_edit_->setFocus(Qt::OtherFocusReason);
}

// The content and edit forms call this before building themselves. When no new group is pending it
// only unchecks the button, so the content list is not refilled needlessly. The flag has to be
// cleared before the refresh, or the hint would be shown again.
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
    // An unknown id returns before any state has changed, so the form on screen stays usable.
    if (!group)
        return;
    leave_new_group_state();
    detail_mode_ = QStringLiteral("group");
    clear_detail_layout();
    set_footer_buttons(tr_text("Save"), true);
    detail_group_ = group_id;
    // A filter group stores no items, so the filter type is offered only to a group that is one
    // already or is empty. Asking for a single item is enough to tell.
    const bool filter_allowed = group->group_type == kFilterType || store_->group_items(group_id, 0, 1).isEmpty();
    build_group_fields(group->name, effective_group_icon(*group), int(group->group_type), filter_allowed,
                       group->filter_rule);
    update_group_form_header();
    finish_detail_pane();
}

// The order of the steps matters. The picker and the filter section are created first, then the
// card signals are connected, and only then is a card checked, so that this first check runs
// on_group_type_changed with everything it reads in place. The widgets are put into the layout in
// their visible order, which differs from the order of creation.
void ManageDialog::build_group_fields(const QString& name, const QString& icon, int group_type, bool filter_allowed,
                                      const std::optional<FilterRule>& rule)
{
    // The handlers of this form carry its number. on_group_type_changed compares it with
    // form_generation_ and drops signals that belong to a form already replaced.
    const int generation = form_generation_;
    detail_layout_->addWidget(make_section_label(tr_text("Group Name"), false));
    auto* name_row = new QHBoxLayout;
    name_row->setSpacing(dialog_px(12));
    auto* preview = new IconPreview(icon, detail_content_);
    auto* name_edit = new LineEdit(detail_content_);
    name_edit->setPlaceholderText(tr_text("Enter group name..."));
    name_edit->setText(name);
    name_row->addWidget(preview, 0, Qt::AlignVCenter);
    name_row->addWidget(name_edit, 1, Qt::AlignVCenter);
    detail_layout_->addLayout(name_row);
    group_name_edit_ = name_edit;

    detail_layout_->addWidget(make_section_label(tr_text("Group Type"), true));
    auto* cards = new QButtonGroup(this);
    cards->setExclusive(true);
    type_group_ = cards;
    QList<QWidget*> card_widgets;
    for (const TypeCard& row : kTypeCards) {
        auto* card = new OptionCard(tr_text(row.title), tr_text(row.description), row.icon_key(), detail_content_);
        cards->addButton(card, row.type);
        type_cards_[row.type] = card;
        card_widgets << card;
    }
    // The picker comes last in the form but its field must exist before the first card is
    // switched on, which already retargets the icon.
    auto* picker = new GroupIconPicker(icon, preview, detail_content_);
    // Kept hidden until it is added to the layout at the end, since until then it has no proper
    // place in the pane.
    picker->hide();
    icon_picker_ = picker;
    // Without a stored rule the filter starts at the text kind and any app. Switching a new group
    // to the filter type therefore gives a rule that can be saved at once.
    build_filter_section(rule ? *rule : FilterRule{content_kind_name(ContentKind::Text), std::nullopt}, generation);
    for (const TypeCard& row : kTypeCards) {
        connect(type_cards_[row.type], &QAbstractButton::toggled, this,
                [this, generation](bool on) { on_group_type_changed(on, generation); });
    }
    type_cards_[kFilterType]->setEnabled(filter_allowed);
    type_cards_[kFilterType]->setVisible(filter_allowed);
    // A type outside 1 to 3 is shown as General: 3 stays 3, while 7 becomes 0. This also keeps the
    // index into type_cards_ within range.
    const int checked = group_type >= 1 && group_type <= 3 ? group_type : 0;
    type_cards_[checked]->setChecked(true);
    auto* grid = new CardGrid(card_widgets, detail_content_);
    detail_layout_->addWidget(grid);
    detail_layout_->addWidget(filter_section_);
    filter_section_->setVisible(type_cards_[kFilterType]->isChecked());

    detail_layout_->addWidget(make_section_label(tr_text("Icon"), true));
    detail_layout_->addWidget(picker);
    picker->show();
    detail_layout_->addStretch();
}

// Each combo entry carries its value as item data, and an empty string stands for no restriction,
// which current_filter_rule turns back into an unset field. The section is only built here;
// build_group_fields places it under the cards and decides whether it shows.
void ManageDialog::build_filter_section(const FilterRule& rule, int generation)
{
    auto* section = new QWidget(detail_content_);
    auto* grid = new QGridLayout(section);
    grid->setContentsMargins(0, dialog_px(4), 0, 0);
    grid->setHorizontalSpacing(dialog_px(12));
    grid->setVerticalSpacing(dialog_px(8));

    auto* kinds = new ComboBox(section);
    kinds->addItem(tr_text("All Types"), QString());
    for (const KindInfo* kind : labelled_kinds())
        kinds->addItem(tr_text(kind->label), kind->key);
    const int kind_row = rule.kind ? kinds->findData(*rule.kind) : -1;
    // findData gives -1 for a kind that is not listed, and so does a rule without a kind. Both are
    // raised to 0, the "All Types" row.
    kinds->setCurrentIndex(std::max(0, kind_row));

    auto* apps = new ComboBox(section);
    apps->addItem(tr_text("Any App"), QString());
    bool listed = false;
    for (const SourceAppCount& entry : store_->source_app_stats()) {
        apps->addItem(QStringLiteral("%1 (%2)").arg(app_display_name(entry.app)).arg(entry.count), entry.app);
        listed = listed || (rule.app && entry.app.compare(*rule.app, Qt::CaseInsensitive) == 0);
    }
    // An app named by the rule but absent from the statistics gets its own entry without a count,
    // so that opening and saving the group does not lose it. Case is ignored: with "Editor"
    // listed, a rule for "editor" adds nothing.
    if (rule.app && !listed)
        apps->addItem(app_display_name(*rule.app), *rule.app);
    if (rule.app) {
        // Compares the item data, because the visible text also holds the count. Row 0 is "Any
        // App" and is skipped.
        for (int row = 1; row < apps->count(); ++row) {
            if (apps->itemData(row).toString().compare(*rule.app, Qt::CaseInsensitive) == 0)
                apps->setCurrentIndex(row);
        }
    }
    grid->addWidget(make_section_label(tr_text("Content Type"), false), 0, 0);
    grid->addWidget(kinds, 0, 1);
    grid->addWidget(make_section_label(tr_text("Source App"), false), 1, 0);
    grid->addWidget(apps, 1, 1);
    grid->setColumnStretch(2, 1);
    // Connected after the stored values have been selected, so filling the combos does not run the
    // handler. A combo has no off state, hence the constant true.
    for (ComboBox* combo : {kinds, apps}) {
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, generation] { on_group_type_changed(true, generation); });
    }
    content_type_combo_ = kinds;
    source_app_combo_ = apps;
    filter_section_ = section;
}

// Switching cards in the exclusive group sends two signals, one from the card going off and one
// from the card going on. Only the second is handled, so the icon, the filter section, the save
// button and the header are updated once per switch.
void ManageDialog::on_group_type_changed(bool on, int generation)
{
    if (generation != form_generation_ || !icon_picker_ || !on)
        return;
    LineEdit* icon_field = icon_picker_->icon_field();
    icon_field->setText(retarget_default_icon(icon_field->text(), current_group_type(), current_filter_rule()));
    if (filter_section_ && type_cards_[kFilterType])
        filter_section_->setVisible(type_cards_[kFilterType]->isChecked());
    const std::optional<FilterRule> rule = current_filter_rule();
    // A filter with "All Types" and "Any App" restricts nothing and cannot be saved. Choosing
    // either a kind or an app enables the button again; for the other group types there is no rule
    // at all, so the button stays enabled.
    const bool empty_rule = rule && !rule->kind && !rule->app;
    save_button_->setEnabled(!empty_rule);
    save_button_->setToolTip(empty_rule ? tr_text("Choose a content type or a source app") : QString());
    update_group_form_header();
}

// Read from the cards each time, so there is no second copy of the type to keep in step. The cards
// are exclusive, which makes the order of the checks irrelevant; with no card checked or built the
// answer is 0.
int ManageDialog::current_group_type() const
{
    const auto checked = [this](int type) { return type_cards_[type] && type_cards_[type]->isChecked(); };
    if (checked(2))
        return 2;
    if (checked(1))
        return 1;
    if (checked(kFilterType))
        return kFilterType;
    return 0;
}

// No value means that the group is not a filter or the form has no combos. That differs from a
// rule with both fields unset, which is a filter without restrictions; on_group_type_changed
// depends on telling the two apart.
std::optional<FilterRule> ManageDialog::current_filter_rule() const
{
    if (current_group_type() != kFilterType || !content_type_combo_ || !source_app_combo_)
        return std::nullopt;
    FilterRule rule;
    if (const QString kind = content_type_combo_->currentData().toString(); !kind.isEmpty())
        rule.kind = kind;
    if (const QString app = source_app_combo_->currentData().toString(); !app.isEmpty())
        rule.app = app;
    return rule;
}

void ManageDialog::update_group_form_header()
{
    // Without cards there is no group form to describe, so the title and the note are left as they
    // are.
    if (!type_cards_[1])
        return;
    int type = 0;
    for (int candidate : {kFilterType, 2, 1}) {
        if (type_cards_[candidate] && type_cards_[candidate]->isChecked()) {
            type = candidate;
            break;
        }
    }
    const HeaderText& header = kHeaders[type];
    detail_title_label_->setText(tr_text(detail_group_ ? header.edit_title : header.new_title));
    detail_note_label_->setText(tr_text(header.note));
    detail_note_label_->setVisible(!detail_note_label_->text().isEmpty());
}

// The checks run before the store is touched, and a failed check or save returns with the form
// still filled in. After a success a new group is selected like any other, while an edited one
// stays open.
void ManageDialog::save_group_form()
{
    if (!group_name_edit_)
        return;
    const QString name = group_name_edit_->text().trimmed();
    if (name.isEmpty()) {
        show_message("Hint", "Please enter group name");
        return;
    }
    if (group_name_taken(store_->groups(), name, detail_group_)) {
        show_message("Hint", "A group with this name already exists");
        return;
    }
    // Takes the first character as the user sees it. An emoji can span several QChars, so cutting
    // by index could leave a broken half.
    const QString typed = icon_picker_ ? first_grapheme(icon_picker_->icon_field()->text().trimmed()) : QString();
    const QString icon = typed.isEmpty() ? default_group_icon(0, std::nullopt) : typed;
    const SaveResult result =
        save_group(*store_, detail_group_, name, icon, current_group_type(), current_filter_rule());
    if (!result.ok) {
        if (result.error == u"create_group_failed")
            show_message("Failed", "Failed to create group");
        else
            show_message("Failed", "Failed to update group");
        return;
    }
    emit group_added();
    emit data_changed();
    // Must precede refresh_groups, which keeps current_group_ if the store has it; otherwise the
    // previously current group would be the one selected below.
    if (result.action == u"created" && result.id)
        current_group_ = result.id;
    refresh_groups();
    if (result.action == u"created") {
        select_group(current_group_);
        return;
    }
    // The name, icon and type may all have changed, and the content column shows or depends on
    // each of them. The form is then rebuilt from the store, so it shows what was really saved.
    refresh_contents();
    if (detail_group_)
        show_edit_group_form(*detail_group_);
}

// The footer button is shared by both forms, so detail_mode_ has to be right by the time a form is
// shown. In any other mode the click does nothing.
void ManageDialog::on_save_clicked()
{
    if (detail_mode_ == u"group")
        save_group_form();
    else if (detail_mode_ == u"content")
        save_content();
}

} // namespace velqa::clipboard
