/*
 * Builds the name, type, filter and icon fields of a group's form and reads the type, rule and
 * icon back from the widgets. A change of type card or filter choice runs through on_type_changed,
 * which adapts the icon, shows or hides the filter section and emits type_changed. The widgets are
 * held through guarded pointers, and the readers fall back to defaults when these are empty.
 * forget_form has to run before the next build: it raises the generation number by which late
 * signals of an earlier form are recognised.
 */
#include "clipboard/manage/manage_group_fields.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/item_row_assets.h"
#include "clipboard/kind_info.h"
#include "clipboard/manage/group_icons.h"
#include "clipboard/manage/hint_label.h"
#include "clipboard/manage/manage_context.h"
#include "ui/kit/inputs.h"
#include "ui/ui_scale_manager.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace velqa::clipboard {

namespace {

// Serves as the type value, as the card's id in the button group and as its index in type_cards_.
constexpr int kGroupFieldsFilterType = 3;

// The texts are kept untranslated and pass through manage_tr when a form is built, so a new form
// follows the language set at that time.
struct TypeCard {
    int type;
    const char* title;
    const char* description;
    const QString& (*icon_key)();
};

// The type column is also the index into type_cards_. build and forget_form address the entries 0
// to 3 directly, so a new type needs room in that array and a place in forget_form's list and in
// current_group_type.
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

// Affects the shown text alone; the combo box keeps the raw name as its data, and that is what
// goes into the rule.
QString group_fields_app_name(const QString& name)
{
    if (name.compare(QLatin1String("velqa"), Qt::CaseInsensitive) == 0)
        return manage_tr("Velqa (this app)");
    return source_app_display_name(name);
}

} // namespace

ManageGroupFields::ManageGroupFields(ClipboardManager* store, QObject* parent) : QObject(parent), store_(store) {}

void ManageGroupFields::build(QWidget* page, QVBoxLayout* layout, const QString& name, const QString& icon,
                              int group_type, bool filter_allowed, const std::optional<FilterRule>& rule)
{
    // The lambdas below keep this number. After forget_form has raised generation_, a signal from
    // this form no longer matches and is dropped.
    const int generation = generation_;
    layout->addWidget(make_section_label(manage_tr("Group Name"), false));
    auto* name_row = new QHBoxLayout;
    name_row->setSpacing(dialog_px(12));
    auto* preview = new IconPreview(icon, page);
    auto* name_edit = new LineEdit(page);
    name_edit->setPlaceholderText(manage_tr("Enter group name..."));
    name_edit->setText(name);
    name_row->addWidget(preview, 0, Qt::AlignVCenter);
    name_row->addWidget(name_edit, 1, Qt::AlignVCenter);
    layout->addLayout(name_row);
    name_edit_ = name_edit;

    layout->addWidget(make_section_label(manage_tr("Group Type"), true));
    // The button group belongs to this object, not to the page, so it does not go with the page's
    // widgets; forget_form deletes it.
    auto* cards = new QButtonGroup(this);
    cards->setExclusive(true);
    type_group_ = cards;
    QList<QWidget*> card_widgets;
    for (const TypeCard& row : kTypeCards) {
        auto* card = new OptionCard(manage_tr(row.title), manage_tr(row.description), row.icon_key(), page);
        cards->addButton(card, row.type);
        type_cards_[row.type] = card;
        card_widgets << card;
    }
    // The picker comes last in the form but its field must exist before the first card is
    // switched on, which already retargets the icon.
    auto* picker = new GroupIconPicker(icon, preview, page);
    picker->hide();
    icon_picker_ = picker;
    // Made before the cards are connected, as on_type_changed reads the two combo boxes and shows
    // or hides the section. Without a rule the section starts with text from any app, which is
    // what a user sees on switching to the filter type.
    build_filter_section(page, rule ? *rule : FilterRule{content_kind_name(ContentKind::Text), std::nullopt},
                         generation);
    for (const TypeCard& row : kTypeCards) {
        connect(type_cards_[row.type], &QAbstractButton::toggled, this,
                [this, generation](bool on) { on_type_changed(on, generation); });
    }
    type_cards_[kGroupFieldsFilterType]->setEnabled(filter_allowed);
    type_cards_[kGroupFieldsFilterType]->setVisible(filter_allowed);
    // A type outside 1 to 3 falls back to the general card: 7 checks card 0.
    const int checked = group_type >= 1 && group_type <= 3 ? group_type : 0;
    // The cards are connected by now, so checking one runs on_type_changed and type_changed goes
    // out while the form is still being put together.
    type_cards_[checked]->setChecked(true);
    auto* grid = new CardGrid(card_widgets, page);
    layout->addWidget(grid);
    layout->addWidget(filter_section_);
    filter_section_->setVisible(type_cards_[kGroupFieldsFilterType]->isChecked());

    layout->addWidget(make_section_label(manage_tr("Icon"), true));
    layout->addWidget(picker);
    picker->show();
    layout->addStretch();
}

// Fills both combo boxes from the rule and connects them afterwards, so that filling them does not
// count as a change by the user.
void ManageGroupFields::build_filter_section(QWidget* page, const FilterRule& rule, int generation)
{
    auto* section = new QWidget(page);
    auto* grid = new QGridLayout(section);
    grid->setContentsMargins(0, dialog_px(4), 0, 0);
    grid->setHorizontalSpacing(dialog_px(12));
    grid->setVerticalSpacing(dialog_px(8));

    auto* kinds = new ComboBox(section);
    kinds->addItem(manage_tr("All Types"), QString());
    for (const KindInfo* kind : labelled_kinds())
        kinds->addItem(manage_tr(kind->label), kind->key);
    // findData gives -1 for a kind that is not listed, and the lower bound turns that, like a rule
    // without a kind, into row 0, all types.
    const int kind_row = rule.kind ? kinds->findData(*rule.kind) : -1;
    kinds->setCurrentIndex(std::max(0, kind_row));

    auto* apps = new ComboBox(section);
    apps->addItem(manage_tr("Any App"), QString());
    bool listed = false;
    for (const SourceAppCount& entry : store_->source_app_stats()) {
        apps->addItem(QStringLiteral("%1 (%2)").arg(group_fields_app_name(entry.app)).arg(entry.count), entry.app);
        listed = listed || (rule.app && entry.app.compare(*rule.app, Qt::CaseInsensitive) == 0);
    }
    // The rule may name an app the statistics do not list. It gets a row without a count, as
    // saving the form would otherwise lose the app from the rule.
    if (rule.app && !listed)
        apps->addItem(group_fields_app_name(*rule.app), *rule.app);
    if (rule.app) {
        // Starts at 1 because row 0 stands for any app. The comparison ignores case, as the one
        // for listed does, so a rule for "Editor" finds the row "editor".
        for (int row = 1; row < apps->count(); ++row) {
            if (apps->itemData(row).toString().compare(*rule.app, Qt::CaseInsensitive) == 0)
                apps->setCurrentIndex(row);
        }
    }
    grid->addWidget(make_section_label(manage_tr("Content Type"), false), 0, 0);
    grid->addWidget(kinds, 0, 1);
    grid->addWidget(make_section_label(manage_tr("Source App"), false), 1, 0);
    grid->addWidget(apps, 1, 1);
    grid->setColumnStretch(2, 1);
    for (ComboBox* combo : {kinds, apps}) {
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, generation] { on_type_changed(true, generation); });
    }
    content_type_combo_ = kinds;
    source_app_combo_ = apps;
    filter_section_ = section;
}

void ManageGroupFields::on_type_changed(bool on, int generation)
{
    // Switching cards toggles two of them, the old one off and the new one on; ignoring the off
    // signal makes one switch count once. The combo boxes pass true, so their changes get through.
    if (generation != generation_ || !icon_picker_ || !on)
        return;
    LineEdit* icon_field = icon_picker_->icon_field();
    // The text now in the field goes in along with the new type and rule, so the icon is worked
    // out from what the user sees.
    icon_field->setText(retarget_default_icon(icon_field->text(), current_group_type(), current_filter_rule()));
    if (filter_section_ && type_cards_[kGroupFieldsFilterType])
        filter_section_->setVisible(type_cards_[kGroupFieldsFilterType]->isChecked());
    emit type_changed();
}

// The cards exclude one another, so the order of the tests does not matter. With no form the
// pointers are empty and the answer is 0.
int ManageGroupFields::current_group_type() const
{
    const auto checked = [this](int type) { return type_cards_[type] && type_cards_[type]->isChecked(); };
    if (checked(2))
        return 2;
    if (checked(1))
        return 1;
    if (checked(kGroupFieldsFilterType))
        return kGroupFieldsFilterType;
    return 0;
}

// No rule means that the group is not a filter. A filter left at all types and any app gives a
// rule with both fields empty, which is not the same thing.
std::optional<FilterRule> ManageGroupFields::current_filter_rule() const
{
    if (current_group_type() != kGroupFieldsFilterType || !content_type_combo_ || !source_app_combo_)
        return std::nullopt;
    FilterRule rule;
    if (const QString kind = content_type_combo_->currentData().toString(); !kind.isEmpty())
        rule.kind = kind;
    if (const QString app = source_app_combo_->currentData().toString(); !app.isEmpty())
        rule.app = app;
    return rule;
}

// Cuts the field down to one visible character, however many code units it takes: " ⭐ab" gives
// "⭐". Without a form the result is empty.
QString ManageGroupFields::typed_icon() const
{
    return icon_picker_ ? first_grapheme(icon_picker_->icon_field()->text().trimmed()) : QString();
}

void ManageGroupFields::apply_theme()
{
    if (icon_picker_)
        icon_picker_->apply_theme();
}

void ManageGroupFields::forget_form()
{
    // Raised first, so that signals already on their way fail the check in on_type_changed.
    // Blocking the widgets then stops new ones, and the pointers are cleared last because the loop
    // still needs them.
    ++generation_;
    const QList<QObject*> widgets = {name_edit_,      icon_picker_,        type_cards_[0],
                                     type_cards_[1],  type_cards_[2],      type_cards_[3],
                                     filter_section_, content_type_combo_, source_app_combo_};
    for (QObject* widget : widgets) {
        if (widget)
            widget->blockSignals(true);
    }
    name_edit_.clear();
    icon_picker_.clear();
    for (QPointer<OptionCard>& card : type_cards_)
        card.clear();
    // The page's widgets are left to the page, but the button group is this object's child and
    // would pile up with each form built.
    if (type_group_)
        type_group_->deleteLater();
    type_group_.clear();
    filter_section_.clear();
    content_type_combo_.clear();
    source_app_combo_.clear();
}

} // namespace velqa::clipboard
