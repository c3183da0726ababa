#include "settings_dialog/pages/mouse_conflicts.h"

#include "input/editors/key_chip_line_edit.h"
#include "input/editors/mouse_binding_editor.h"
#include "input/inapp_binding_text.h"
#include "settings/action_tables.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/pages/inapp_shortcuts.h"
#include "settings_dialog/settings_dialog.h"
#include "ui/kit/standard_dialog.h"

#include <QLineEdit>

#include <algorithm>

namespace velqa {

namespace {

struct ConflictSection {
    const char* title;
    QString scope;
    const MouseActionTable& table;
};

const std::vector<ConflictSection>& conflict_sections()
{
    static const std::vector<ConflictSection> sections{
        {QT_TRANSLATE_NOOP("SettingsDialog", "Global Mouse Shortcuts"), QString(), quick_capture_action_specs()},
        {QT_TRANSLATE_NOOP("SettingsDialog", "Screenshot Shortcuts"), QStringLiteral("screenshot"),
         capture_mouse_action_specs()},
        {QT_TRANSLATE_NOOP("SettingsDialog", "Long Screenshot Shortcuts"), QStringLiteral("long_screenshot"),
         long_screenshot_mouse_action_specs()},
        {QT_TRANSLATE_NOOP("SettingsDialog", "Pin Shortcuts"), QStringLiteral("pin"), pin_mouse_action_specs()},
        {QT_TRANSLATE_NOOP("SettingsDialog", "Clipboard Shortcuts"), QStringLiteral("clipboard"),
         clipboard_mouse_action_specs()},
    };
    return sections;
}

struct BindingGroup {
    QString text;
    QStringList labels;
};

void add_to_group(std::vector<BindingGroup>& groups, const QString& text, const QString& label)
{
    for (BindingGroup& group : groups) {
        if (group.text == text) {
            group.labels << label;
            return;
        }
    }
    groups.push_back({text, {label}});
}

} // namespace

QString normalize_mouse_binding(const QString& text)
{
    QStringList tokens = text.toLower().split(QLatin1Char('+'), Qt::SkipEmptyParts);
    for (QString& token : tokens) {
        if (token == QLatin1String("mousemiddle"))
            token = QStringLiteral("middle");
    }
    return tokens.join(QLatin1Char('+'));
}

QString mouse_binding_display_text(const QString& text)
{
    QStringList tokens = normalize_mouse_binding(text).split(QLatin1Char('+'));
    const QString action = tokens.takeLast();
    QString shown = settings_tr(action.toUtf8().constData());
    bool found = false;
    for (const char* kind : {"capture", "click", "drag", "global", "wheel"}) {
        for (const MouseActionOption& option : mouse_actions_by_kind().at(QString::fromLatin1(kind))) {
            if (!found && option.token == action) {
                shown = settings_tr(option.label);
                found = true;
            }
        }
    }
    if (tokens.isEmpty())
        return shown;
    return hotkey_display_text(tokens.join(QLatin1Char('+'))) + QStringLiteral(" + ") + shown;
}

std::vector<MouseConflict> find_mouse_conflicts(const SettingsDialog* dialog)
{
    std::vector<MouseConflict> conflicts;
    const QString mouse_kind = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Mouse Shortcuts"));
    const QString inapp_kind = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "In-App Shortcuts"));
    for (const ConflictSection& section : conflict_sections()) {
        std::vector<BindingGroup> groups;
        for (const MouseActionSpec& row : section.table.rows) {
            auto* editor = qobject_cast<MouseBindingEditor*>(dialog->bound_widget(section.table.settings_key(row)));
            if (!editor)
                continue;
            const QString text = normalize_mouse_binding(editor->binding());
            if (!text.isEmpty())
                add_to_group(groups, text,
                             QStringLiteral("%1 (%2)").arg(settings_tr(row.label.toUtf8().constData()), mouse_kind));
        }
        if (!section.scope.isEmpty()) {
            for (const SettingsDialog::InAppEditor& entry : dialog->inapp_editors) {
                if (!entry.editor || inapp_key_scope(dialog, entry.id) != section.scope)
                    continue;
                const QString text = entry.editor->text();
                const QString normalized = normalize_mouse_binding(text);
                if (is_middle_click_binding(text) && !normalized.isEmpty())
                    add_to_group(groups, normalized,
                                 QStringLiteral("%1 (%2)").arg(inapp_key_label(entry.id), inapp_kind));
            }
        }
        for (const BindingGroup& group : groups) {
            if (group.labels.size() >= 2)
                conflicts.push_back({group.labels, mouse_binding_display_text(group.text), settings_tr(section.title)});
        }
    }
    return conflicts;
}

QString mouse_conflict_message(const SettingsDialog* dialog, const std::optional<std::vector<MouseConflict>>& conflicts)
{
    const std::vector<MouseConflict> listed = conflicts ? *conflicts : find_mouse_conflicts(dialog);
    QStringList lines{settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "The following shortcuts conflict:")), QString()};
    for (const MouseConflict& conflict : listed)
        lines << QStringLiteral("• %1 · %2: %3")
                     .arg(conflict.section, conflict.binding, conflict.labels.join(QStringLiteral(" / ")));
    lines << QString() << settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "The new shortcut was not saved."));
    return lines.join(QLatin1Char('\n'));
}

void install_mouse_conflict_check(SettingsDialog* dialog)
{
    dialog->collect_shortcut_conflicts = [dialog] { return find_mouse_conflicts(dialog); };
    dialog->shortcut_conflict_message = [dialog](const std::vector<ShortcutConflict>& conflicts) {
        return mouse_conflict_message(dialog, conflicts);
    };
}

} // namespace velqa
