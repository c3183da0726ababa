// The hotkey page: five functions with four system-wide hotkey slots each, then the in-app
// shortcuts of every window, built in one step.
#include "settings_dialog/pages/hotkey_page.h"

#include "settings_dialog/pages/inapp_shortcuts.h"

#include "input/editors/hotkey_editor.h"
#include "input/editors/key_chip_line_edit.h"
#include "input/hotkey_text.h"
#include "settings/input_constants.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/global_hotkey_editors.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/settings_pages.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <stdexcept>

namespace velqa {

namespace {

struct HotkeyCardLook {
    const char* label;
    FluentIcon icon;
};

// By function id; the functions, their order and their editor names are the frame's.
HotkeyCardLook card_look(const QString& function)
{
    static const std::vector<std::pair<QString, HotkeyCardLook>> looks{
        {QStringLiteral("screenshot"), {QT_TRANSLATE_NOOP("SettingsDialog", "Screenshot"), FluentIcon::Camera}},
        {QStringLiteral("pin_clipboard"), {QT_TRANSLATE_NOOP("SettingsDialog", "Pin"), FluentIcon::Pin}},
        {QStringLiteral("clipboard"), {QT_TRANSLATE_NOOP("SettingsDialog", "Clipboard"), FluentIcon::Paste}},
        {QStringLiteral("translation"), {QT_TRANSLATE_NOOP("SettingsDialog", "Translation"), FluentIcon::Language}},
        {QStringLiteral("screen_annotation"),
         {QT_TRANSLATE_NOOP("SettingsDialog", "Screen Annotation"), FluentIcon::Brush}},
    };
    for (const auto& [id, look] : looks) {
        if (id == function)
            return look;
    }
    return {"", FluentIcon::Info};
}

QWidget* make_global_hotkey_card(SettingCardGroup* group, const QString& title, const IconArg& icon,
                                 const std::vector<HotkeyEdit*>& editors)
{
    auto* card = new WhiteCard(group);
    QHBoxLayout* row = white_card_row_layout(card, icon, title);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(dialog_px(10));
    grid->setVerticalSpacing(dialog_px(5));
    for (int k = 0; k < static_cast<int>(editors.size()); ++k) {
        editors[k]->setParent(card);
        editors[k]->setFixedWidth(dialog_px(226));
        grid->addWidget(editors[k], k % 2, k / 2);
    }
    row->addLayout(grid);
    return card;
}

} // namespace

std::optional<QString> hotkey_binding_identity(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.endsWith(QLatin1Char('+')))
        return std::nullopt;
    if (is_mouse_side_button_text(trimmed))
        return trimmed.toLower();
    try {
        const HotkeyChord chord = parse_hotkey(trimmed);
        return format_hotkey(chord.modifiers & ~kModNoRepeat, chord.virtual_key);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

std::vector<HotkeyEdit*> page_hotkey_edits(const PageContext* context)
{
    const auto* part = context->page_part<GlobalHotkeyEditors>();
    return part ? part->editors() : std::vector<HotkeyEdit*>();
}

HotkeyEditOwner hotkey_edit_owner(const PageContext* context, const HotkeyEdit* editor)
{
    const auto* part = context->page_part<GlobalHotkeyEditors>();
    const GlobalHotkeyEditors::Place place = part ? part->place_of(editor) : GlobalHotkeyEditors::Place();
    if (!place.found)
        return {};
    const QString label = settings_tr(card_look(place.function).label);
    const int k = place.slot;
    return {true, place.function, k == 0 ? label : QStringLiteral("%1 (%2)").arg(label).arg(k + 1), k};
}

bool confirm_shortcut_replace(PageContext* context, const QString& key_text, const QString& owner_label)
{
    QString text = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "\"%1\" is already used by \"%2\".\nReplace it?"));
    text.replace(QStringLiteral("%1"), hotkey_display_text(key_text));
    text.replace(QStringLiteral("%2"), owner_label);
    return StandardDialog::askYesNo(context->window(),
                                    settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Shortcut Conflict")), text);
}

void check_global_hotkey_conflict(PageContext* context, HotkeyEdit* editor)
{
    if (context->loading())
        return;
    const QString typed = editor->text().trimmed();
    const std::optional<QString> key = hotkey_binding_identity(typed);
    const HotkeyEditOwner owner = hotkey_edit_owner(context, editor);
    if (!key || !owner.found)
        return;
    const QStringList stored_slots = context->settings()->global_hotkeys(owner.function);
    const QString stored = stored_slots.value(owner.slot);
    if (hotkey_binding_identity(stored) == key)
        return;
    for (HotkeyEdit* other : page_hotkey_edits(context)) {
        if (other == editor || hotkey_binding_identity(other->text()) != key)
            continue;
        const HotkeyEditOwner holder = hotkey_edit_owner(context, other);
        QPointer<HotkeyEdit> guarded(editor);
        if (confirm_shortcut_replace(context, typed, holder.found ? holder.label : QString()))
            other->setText(QString());
        else if (guarded)
            guarded->setText(stored);
        return;
    }
}

bool mark_page_duplicate_hotkeys(const PageContext* context, bool check_availability)
{
    const std::vector<HotkeyEdit*> editors = page_hotkey_edits(context);
    return mark_duplicate_hotkeys(QList<HotkeyEdit*>(editors.begin(), editors.end()), check_availability);
}

namespace {

// The global hotkeys' group, one card of editors per function; built outside the page's
// coroutine, whose frame would otherwise hold this file's own types.
void add_global_hotkey_group(PageContext* context, PageFrame& frame)
{
    auto* group =
        make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Global Hotkeys"), QStringLiteral("neutral"));
    auto part = std::make_unique<GlobalHotkeyEditors>(group);
    HotkeyEdit* first_screenshot_editor = nullptr;
    for (const GlobalHotkeyRow& row : global_hotkey_rows()) {
        const QStringList names = hotkey_editor_names(row.base_name);
        std::vector<HotkeyEdit*> editors;
        for (const QString& name : names) {
            auto* editor = new HotkeyEdit;
            editor->setObjectName(name);
            context->register_named_control(name, editor);
            editors.push_back(editor);
        }
        if (row.function == QStringLiteral("screenshot") &&
            !context->settings()->global_hotkeys(row.function).isEmpty())
            first_screenshot_editor = editors.front();
        part->add_row(row.function, editors);
        const HotkeyCardLook look = card_look(row.function);
        group->addSettingCard(make_global_hotkey_card(group, settings_tr(look.label), look.icon, editors));
    }
    context->adopt_settings_page(std::move(part));
    // The first screenshot slot shows the hotkey the program runs with until the next load.
    if (first_screenshot_editor)
        first_screenshot_editor->setText(context->initial_hotkey());
    for (HotkeyEdit* editor : page_hotkey_edits(context)) {
        QObject::connect(editor, &HotkeyEdit::textChanged, context, [context, editor] {
            check_global_hotkey_conflict(context, editor);
            mark_page_duplicate_hotkeys(context, false);
            refresh_inapp_global_warnings(context);
        });
    }
    mark_page_duplicate_hotkeys(context, false);
    frame.layout->addWidget(group);
}

} // namespace

PageBuild create_hotkey_page(PageContext* context)
{
    PageFrame frame = begin_page(context);
    add_global_hotkey_group(context, frame);
    add_inapp_sections(context, frame);
    co_return finish_page(frame);
}

} // namespace velqa
