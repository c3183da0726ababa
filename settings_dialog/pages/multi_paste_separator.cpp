/*
 * Turns a separator string into a combo choice, or into escaped text in an edit when no preset
 * matches, and turns the controls back into a string. build_separator_card makes the two controls
 * and hands a SeparatorChoice to the context; load and reset then go through show, while snapshot,
 * apply and separator_from_controls go through value. Escaping and unescaping have to stay exact
 * inverses, or a custom separator would change by being loaded and saved again.
 */
#include "settings_dialog/pages/multi_paste_separator.h"

#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/ui_scale_manager.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace velqa {

namespace {

// Has to equal the literal context in the QT_TRANSLATE_NOOP marks below, because those marks only
// extract the texts and the lookup at run time uses this constant.
constexpr char kPresetContext[] = "ClipboardWindow";
constexpr int kEditWidth = 150;

struct SeparatorPreset {
    const char* preset_label;
    const char* separator;
};

// The ready-made separators in the combo's order; "Custom" follows them as the last item.
constexpr SeparatorPreset kPresets[] = {
    {QT_TRANSLATE_NOOP("ClipboardWindow", "New Line"), "\n"},
    {QT_TRANSLATE_NOOP("ClipboardWindow", "Blank Line"), "\n\n"},
    {QT_TRANSLATE_NOOP("ClipboardWindow", "Space"), " "},
    {QT_TRANSLATE_NOOP("ClipboardWindow", "Tab"), "\t"},
    {QT_TRANSLATE_NOOP("ClipboardWindow", "Comma"), ", "},
    {QT_TRANSLATE_NOOP("ClipboardWindow", "No Separator"), ""},
};

// "Custom" is the one item without data.
bool is_custom(const QComboBox* combo)
{
    // "No Separator" carries an empty string, which is still a valid QVariant, so it is not taken
    // for "Custom". A combo without a current item also counts as custom.
    return !combo->currentData(Qt::UserRole).isValid();
}

void fill_choices(QComboBox* combo)
{
    for (const SeparatorPreset& preset : kPresets)
        combo->addItem(velqa::tr(preset.preset_label, kPresetContext), QString::fromLatin1(preset.separator));
    // Has to stay the last item: show() selects "Custom" as count() - 1.
    combo->addItem(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Custom")));
}

} // namespace

QString escape_separator(const QString& text)
{
    QString out = text;
    // Backslashes go first. Done last, this step would also double the backslash just written for
    // a line feed, and the text would read back as a backslash and an n.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    out.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return out;
}

QString unescape_separator(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Looks one character ahead; at the end of the text next is a null QChar, which matches
        // none of the pairs below.
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (text[i] == QLatin1Char('\\') && next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
        } else if (text[i] == QLatin1Char('\\') && next == QLatin1Char('t')) {
            out += QLatin1Char('\t');
        } else if (text[i] == QLatin1Char('\\') && next == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
        } else {
            out += text[i];
            continue;
        }
        // Steps over the second character of a pair, which the continue above avoids for plain
        // characters. For a backslash, a backslash and an n, the pair gives one backslash and the
        // n is then copied, so no line feed appears.
        ++i;
    }
    return out;
}

namespace {

// The name for save_name, the snapshot and the changed set. The path written in apply and the key
// read from the defaults are different strings.
const QString kSeparatorName = QStringLiteral("clipboard_separator");

} // namespace

SeparatorChoice::SeparatorChoice(QComboBox* combo, QLineEdit* edit) : combo_(combo), edit_(edit) {}

void SeparatorChoice::show(const QString& separator)
{
    if (!combo_ || !edit_)
        return;
    // The whole string has to match: ", " selects "Comma", while "," without the space goes to
    // "Custom".
    const int index = combo_->findData(QVariant(separator), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        edit_->setText(escape_separator(separator));
        combo_->setCurrentIndex(combo_->count() - 1);
        // Set directly because currentIndexChanged is not emitted when "Custom" was already the
        // current item; the same holds for hiding the edit below.
        edit_->setVisible(true);
        return;
    }
    edit_->clear();
    combo_->setCurrentIndex(index);
    edit_->setVisible(false);
}

// A custom text equal to a preset is not marked as custom: a typed "\n" yields a line feed, and
// the next load shows it as "New Line".
QString SeparatorChoice::value() const
{
    if (!combo_ || !edit_)
        return {};
    if (is_custom(combo_))
        return unescape_separator(edit_->text());
    return combo_->currentData(Qt::UserRole).toString();
}

const QWidget* SeparatorChoice::anchor() const
{
    return combo_ && edit_ ? combo_.data() : nullptr;
}

QString SeparatorChoice::save_name() const
{
    return kSeparatorName;
}

void SeparatorChoice::load(const ToolSettingsManager& store)
{
    show(store.clipboard_multi_paste_separator());
}

void SeparatorChoice::snapshot(QVariantMap& values) const
{
    values.insert(kSeparatorName, value());
}

QSet<QString> SeparatorChoice::apply(ToolSettingsManager& store, const QSet<QString>& changed)
{
    // Reads the controls at the moment of saving, not the values collected by snapshot().
    if (changed.contains(kSeparatorName))
        store.store_value(QStringLiteral("clipboard/multi_paste_separator"), value());
    return {};
}

void SeparatorChoice::reset(const ToolSettingsManager& store)
{
    // Changes the controls alone; the store is const here and keeps its value until apply runs.
    show(store.defaults().value(QStringLiteral("clipboard_multi_paste_separator")).toString());
}

QString separator_from_controls(const PageContext* context)
{
    if (const auto* choice = context->page_part<SeparatorChoice>())
        return choice->value();
    return context->settings()->clipboard_multi_paste_separator();
}

void build_separator_card(PageContext* context, SettingCardGroup* group)
{
    auto* card = new SettingCard(
        resolve_icon(FluentIcon::Alignment), settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Separator")),
        settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Placed between the items pasted together")), group);
    auto* edit = new LineEdit(card);
    edit->setPlaceholderText(
        velqa::tr(QT_TRANSLATE_NOOP("ClipboardWindow", "Custom, \\n for a new line"), kPresetContext));
    edit->setFixedWidth(dialog_px(kEditWidth));
    auto* combo = new ComboBox(card);
    // Filled before the signals are connected, since adding the first item to an empty combo
    // already changes its current index.
    fill_choices(combo);
    context->register_named_control(QString::fromLatin1(kSeparatorComboName), combo);
    context->register_named_control(QString::fromLatin1(kSeparatorEditName), edit);

    QPointer<QLineEdit> guarded_edit = edit;
    // Fires for changes made by code as well as by the user, so the edit follows both. With edit
    // as the context object, the connection ends when the edit is destroyed.
    QObject::connect(combo, &QComboBox::currentIndexChanged, edit, [combo, guarded_edit] {
        if (guarded_edit)
            guarded_edit->setVisible(is_custom(combo));
    });
    // Emitted for a pick by the user alone, so loading a custom separator does not pull the
    // keyboard focus into the edit.
    QObject::connect(combo, &QComboBox::activated, edit, [combo, guarded_edit] {
        if (guarded_edit && is_custom(combo))
            guarded_edit->setFocus(Qt::OtherFocusReason);
    });
    // Left of the capped controls column, so the combo keeps its width while the edit shows.
    card->main_layout->insertWidget(card->main_layout->count() - 1, edit);
    card->addWidget(combo);

    // The context owns the part, while the part holds guarded pointers to controls that belong to
    // the card.
    context->adopt_settings_page(std::make_unique<SeparatorChoice>(combo, edit));
    group->addSettingCard(card);
}

} // namespace velqa
