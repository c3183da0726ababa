#include "settings_dialog/pages/inapp_shortcuts.h"

#include "clipboard/history/history_commands.h"
#include "input/command.h"
#include "input/editors/hotkey_editor.h"
#include "input/editors/inapp_key_editor.h"
#include "pin/pin_commands.h"
#include "screenshot/screenshot_commands.h"
#include "settings/enumerated_settings.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/inapp_key_editors.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/pages/hotkey_page.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/ui_scale_manager.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <vector>

namespace velqa {

namespace {

constexpr const char* kScopeProperty = "_inapp_scope";
const QString kNudgeCombo = QStringLiteral("cursor_move_combo");
const QString kPickCombo = QStringLiteral("clipboard_pick_combo");
// The pick mode the page last accepted, kept on the pick combo box.
const char* const kAcceptedPickMode = "_accepted_pick_mode";

const ShortcutRow* key_row(const QString& id)
{
    for (const ShortcutGroupRows& group : inapp_shortcut_groups())
        for (const ShortcutRow& row : group.rows)
            if (!row.key_set && command_key_id(row.key) == id)
                return &row;
    return nullptr;
}

QString scope_of(const QWidget* editor)
{
    return editor ? editor->property(kScopeProperty).toString() : QString();
}

QString normalized(const QString& text)
{
    return text.trimmed().toLower();
}

QString stored_shown(const PageContext* context, const QString& id)
{
    return inapp_editor_text(id, context->settings()->inapp_shortcut(id));
}

// A key-set choice, stored at path as its item's value.
template <auto getter>
QComboBox* make_key_set_combo(PageContext* context, const QString& name, const char* key, const char* path,
                              const std::vector<ComboItem>& items)
{
    auto* combo = new ComboBox;
    for (const ComboItem& item : items)
        combo->addItem(item.label, item.data);
    SettingBinding binding = key_binding(name, QString::fromLatin1(key), ControlAdapter::combo_data);
    binding.read = &typed_read<getter>;
    binding.write = store_at(path);
    context->bind_setting(std::move(binding), combo);
    return combo;
}

// The control of a key-set row: the choice among the sets of the setting that chooses one.
QComboBox* key_set_choice(PageContext* context, SettingKeyId set)
{
    switch (set) {
    case SettingKeyId::inapp_cursor_move_mode:
        return make_key_set_combo<&ToolSettingsManager::inapp_cursor_move_mode>(
            context, kNudgeCombo, "inapp_cursor_move_mode", "inapp/inapp_cursor_move_mode",
            {{QStringLiteral("WASD+↑↓←→"), QStringLiteral("both")},
             {QStringLiteral("↑↓←→"), QStringLiteral("arrows")},
             {QStringLiteral("WASD"), QStringLiteral("wasd")}});
    case SettingKeyId::inapp_clipboard_pick_mode:
        return make_key_set_combo<&ToolSettingsManager::inapp_clipboard_pick_mode>(
            context, kPickCombo, "inapp_clipboard_pick_mode", "inapp/inapp_clipboard_pick_mode",
            {{settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Digits + Letters")), QStringLiteral("both")},
             {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Letters")), QStringLiteral("letters")},
             {settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Digits")), QStringLiteral("digits")}});
    default:
        return nullptr;
    }
}

// A group of the page: a key editor per key row, recording what its window's key handling can
// run, and the choice of a key set where a row offers one.
void add_inapp_key_group(PageContext* context, PageFrame& frame, InAppKeyEditors& keys, const ShortcutGroupRows& group)
{
    auto* box = new SettingsCardGroup(group.title.translated(), frame.scroll.content, QStringLiteral("neutral"));
    for (const ShortcutRow& row : group.rows) {
        QWidget* control = nullptr;
        if (row.key_set) {
            control = key_set_choice(context, row.key);
        } else {
            const QString id = command_key_id(row.key);
            const unsigned refuses = group.refuses | row.refuses;
            auto* editor = new InAppKeyEdit(nullptr, !(refuses & shortcut_refuses::middle_click),
                                            !(refuses & shortcut_refuses::text_keys));
            editor->setText(stored_shown(context, id));
            editor->setProperty(kScopeProperty, QString::fromLatin1(group.scope));
            keys.add(id, editor);
            control = editor;
        }
        if (control)
            box->addSettingCard(make_key_row_card(box, command_icon(row.icon), row.label.translated(), control));
    }
    if (*group.name)
        context->register_named_control(QString::fromLatin1(group.name), box);
    frame.layout->addWidget(box);
}

} // namespace

const std::vector<ShortcutGroupRows>& inapp_shortcut_groups()
{
    static const std::vector<ShortcutGroupRows> groups =
        shortcut_groups({screenshot_shortcut_rows(), pin_shortcut_rows(), clipboard::clipboard_window_shortcut_rows()});
    return groups;
}

QString inapp_key_label(const QString& id)
{
    const ShortcutRow* row = key_row(id);
    return row ? row->label.translated() : id;
}

IconArg inapp_key_icon(SettingKeyId key)
{
    const ShortcutRow* row = key_row(command_key_id(key));
    return row ? command_icon(row->icon) : IconArg{};
}

QWidget* make_key_row_card(SettingCardGroup* group, const IconArg& icon, const QString& title, QWidget* editor)
{
    auto* card = new WhiteCard(group);
    QHBoxLayout* row = white_card_row_layout(card, icon, title);
    auto* holder = new QWidget(card);
    holder->setFixedWidth(dialog_px(196));
    auto* holder_layout = new QHBoxLayout(holder);
    holder_layout->setContentsMargins(0, 0, 0, 0);
    editor->setParent(holder);
    holder_layout->addWidget(editor);
    row->addWidget(holder, 0, Qt::AlignVCenter);
    row->addSpacing(dialog_px(30));
    return card;
}

InAppKeyEdit* inapp_key_edit(const PageContext* context, const QString& id)
{
    return qobject_cast<InAppKeyEdit*>(inapp_editor(context, id));
}

QString inapp_key_scope(const PageContext* context, const QString& id)
{
    return scope_of(inapp_editor(context, id));
}

void check_inapp_key_conflict(PageContext* context, const QString& id, const QString& text)
{
    if (context->loading())
        return;
    const QString typed = normalized(text);
    if (typed.isEmpty() || typed.endsWith(QLatin1Char('+')))
        return;
    // The binding as stored before this edit: the dialog's save may run while the question
    // waits and store the typed key, which No must not keep.
    const QString stored = stored_shown(context, id);
    QLineEdit* own = inapp_editor(context, id);
    const QString scope = scope_of(own);
    for (const InAppEditor& entry : inapp_entries(context)) {
        if (entry.id == id || !entry.editor || scope_of(entry.editor) != scope)
            continue;
        if (normalized(entry.editor->text()) != typed)
            continue;
        // Neither field is silenced: the dialog's save must hear of the cleared or restored key
        // even when it stored the duplicate meanwhile.
        QPointer<QLineEdit> other(entry.editor);
        QPointer<QLineEdit> guarded(own);
        if (confirm_shortcut_replace(context, typed, inapp_key_label(entry.id))) {
            if (other)
                other->setText(QString());
        } else if (guarded) {
            guarded->setText(stored);
        }
        return;
    }
    if (scope == QLatin1String("clipboard"))
        check_pick_key_conflict(context, id, typed, stored);
}

QSet<QString> global_hotkey_texts(const PageContext* context)
{
    QSet<QString> texts;
    for (const HotkeyEdit* editor : page_hotkey_edits(context)) {
        const QString text = normalized(editor->text());
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('+')))
            texts.insert(text);
    }
    return texts;
}

void refresh_inapp_global_warnings(PageContext* context)
{
    if (inapp_entries(context).empty())
        return;
    const QSet<QString> globals = global_hotkey_texts(context);
    const QString warning = settings_tr(QT_TRANSLATE_NOOP(
        "SettingsDialog",
        "This is the same as a global hotkey — the system intercepts it first, so it won't work here."));
    for (const InAppEditor& entry : inapp_entries(context)) {
        auto* editor = qobject_cast<KeyChipLineEdit*>(entry.editor);
        if (!editor)
            continue;
        const QString text = normalized(editor->text());
        const bool clash = !text.isEmpty() && globals.contains(text);
        editor->set_error_highlight(clash);
        editor->setToolTip(clash ? warning : QString());
    }
}

QString pick_key_of(const QString& text)
{
    const QStringList parts = normalized(text).split(QLatin1Char('+'));
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] != QLatin1String("shift"))
            return {};
    }
    const QString key = parts.back();
    if (key.size() == 1 && clipboard_pick_key_alphabet(QStringLiteral("both")).contains(key))
        return key;
    return {};
}

void set_pick_mode(PageContext* context, const QString& mode)
{
    auto* combo = context->combo_control(kPickCombo);
    if (!combo)
        return;
    {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(combo->findData(mode, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    combo->setProperty(kAcceptedPickMode, mode);
}

namespace {

QString accepted_pick_mode(const PageContext* context)
{
    auto* combo = context->combo_control(kPickCombo);
    return combo ? combo->property(kAcceptedPickMode).toString() : QString();
}

} // namespace

void check_pick_key_conflict(PageContext* context, const QString& id, const QString& text, const QString& stored)
{
    const QString key = pick_key_of(text);
    if (key.isEmpty() || !clipboard_pick_key_alphabet(accepted_pick_mode(context)).contains(key))
        return;
    if (confirm_shortcut_replace(context, text, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Direct Pick Keys")))) {
        set_pick_mode(context, key.front().isDigit() ? QStringLiteral("letters") : QStringLiteral("digits"));
        return;
    }
    if (QLineEdit* editor = inapp_editor(context, id))
        editor->setText(stored);
}

void on_pick_mode_changed(PageContext* context)
{
    auto* combo = context->combo_control(kPickCombo);
    if (!combo)
        return;
    const QString mode = combo->currentData(Qt::UserRole).toString();
    if (context->loading()) {
        combo->setProperty(kAcceptedPickMode, mode);
        return;
    }
    const QString keys = clipboard_pick_key_alphabet(mode);
    for (const InAppEditor& entry : inapp_entries(context)) {
        if (!entry.editor || scope_of(entry.editor) != QLatin1String("clipboard"))
            continue;
        const QString key = pick_key_of(entry.editor->text());
        if (key.isEmpty() || !keys.contains(key))
            continue;
        if (!confirm_shortcut_replace(context, entry.editor->text(), inapp_key_label(entry.id))) {
            set_pick_mode(context, accepted_pick_mode(context));
            return;
        }
        const QSignalBlocker block(entry.editor);
        entry.editor->setText(QString());
    }
    combo->setProperty(kAcceptedPickMode, mode);
}

void add_inapp_sections(PageContext* context, PageFrame& frame)
{
    auto keys = std::make_unique<InAppKeyEditors>(frame.scroll.content);
    for (const ShortcutGroupRows& group : inapp_shortcut_groups())
        add_inapp_key_group(context, frame, *keys, group);
    context->adopt_settings_page(std::move(keys));
    for (const InAppEditor& entry : inapp_entries(context)) {
        const QString id = entry.id;
        QObject::connect(entry.editor, &QLineEdit::textChanged, context, [context, id](const QString& text) {
            check_inapp_key_conflict(context, id, text);
            refresh_inapp_global_warnings(context);
        });
    }
    refresh_inapp_global_warnings(context);
    if (QComboBox* pick = context->combo_control(kPickCombo)) {
        pick->setProperty(kAcceptedPickMode, pick->currentData(Qt::UserRole).toString());
        QObject::connect(pick, &QComboBox::currentIndexChanged, context, [context] { on_pick_mode_changed(context); });
    }
}

} // namespace velqa
