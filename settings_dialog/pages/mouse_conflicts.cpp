/*
 * Works on the bindings shown in the editors, not on the store: find_mouse_conflicts() normalizes
 * them and groups equal ones window by window. During a save, MouseConflictCheck::apply() looks
 * twice, first with the edits in place and then after put_back() has loaded the stored bindings
 * into the same controls. If the edits add no conflict they are shown again and the save goes on;
 * otherwise their names are returned as refused and tell() lists the conflicts. The controls carry
 * the state between the two looks, so the order of these steps must not change.
 */
#include "settings_dialog/pages/mouse_conflicts.h"

#include "input/editors/key_chip_line_edit.h"
#include "input/editors/mouse_binding_editor.h"
#include "input/inapp_binding_text.h"
#include "settings/action_tables.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/inapp_key_editors.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/pages/inapp_shortcuts.h"
#include "ui/kit/standard_dialog.h"

#include <QLineEdit>

#include <algorithm>

namespace velqa {

namespace {

// The title is source text, translated when a conflict is reported. The scope is compared with
// inapp_key_scope(); an empty one means that no in-app keys are looked at. The table is held by
// reference, so it has to live as long as the static list of sections.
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

// One normalized binding with the labels of the actions that use it; two or more labels make a
// conflict.
struct BindingGroup {
    QString text;
    QStringList labels;
};

// Groups and labels stay in the order in which they are first met. Two looks at the same bindings
// therefore give equal lists, which the comparison in apply() relies on.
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

// "Ctrl++MouseMiddle" becomes "ctrl+middle": the text is lowered, the empty part dropped and the
// long name replaced. Empty input gives an empty text, which find_mouse_conflicts() takes as
// unbound.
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
    // Splitting an empty text still gives one empty token, so there is always one to take. For
    // "ctrl+middle" the action is "middle", and "ctrl" is left to be shown in front of it.
    const QString action = tokens.takeLast();
    QString shown = settings_tr(action.toUtf8().constData());
    bool found = false;
    for (const char* kind : {"capture", "click", "drag", "global", "wheel"}) {
        for (const MouseActionOption& option : mouse_actions_by_kind().at(QString::fromLatin1(kind))) {
            // The first option with this token wins, in the order of the kinds listed above. If
            // there is none, the translated token itself stays as the text.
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

std::vector<MouseConflict> find_mouse_conflicts(const PageContext* context)
{
    std::vector<MouseConflict> conflicts;
    const QString mouse_kind = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Mouse Shortcuts"));
    const QString inapp_kind = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "In-App Shortcuts"));
    for (const ConflictSection& section : conflict_sections()) {
        std::vector<BindingGroup> groups;
        for (const MouseActionSpec& row : section.table.rows) {
            // A row whose editor does not exist is skipped, so only bindings that are on screen
            // can conflict.
            auto* editor = qobject_cast<MouseBindingEditor*>(context->bound_widget(section.table.settings_key(row)));
            if (!editor)
                continue;
            const QString text = normalize_mouse_binding(editor->binding());
            if (!text.isEmpty())
                add_to_group(groups, text,
                             QStringLiteral("%1 (%2)").arg(settings_tr(row.label.toUtf8().constData()), mouse_kind));
        }
        if (!section.scope.isEmpty()) {
            for (const InAppEditor& entry : inapp_entries(context)) {
                if (!entry.editor || inapp_key_scope(context, entry.id) != section.scope)
                    continue;
                const QString text = entry.editor->text();
                const QString normalized = normalize_mouse_binding(text);
                // Other in-app keys are keyboard input and cannot clash with a mouse binding. The
                // label names the kind of shortcut, so the user can tell on which page to look.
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

QString mouse_conflict_message(const PageContext* context, const std::optional<std::vector<MouseConflict>>& conflicts)
{
    // Only a missing list causes a new look; a list that is given is used even when empty. tell()
    // has to pass its own, because by then the controls show the stored bindings again.
    const std::vector<MouseConflict> listed = conflicts ? *conflicts : find_mouse_conflicts(context);
    QStringList lines{settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "The following shortcuts conflict:")), QString()};
    for (const MouseConflict& conflict : listed)
        lines << QStringLiteral("• %1 · %2: %3")
                     .arg(conflict.section, conflict.binding, conflict.labels.join(QStringLiteral(" / ")));
    lines << QString() << settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "The new shortcut was not saved."));
    return lines.join(QLatin1Char('\n'));
}

// The lambda keeps a plain pointer to the context. apply() checks the guarded context_ before it
// calls collect, so the lambda is not run there after the context is gone.
MouseConflictCheck::MouseConflictCheck(PageContext* context, QWidget* anchor)
    : collect([context] { return find_mouse_conflicts(context); }), context_(context), anchor_(anchor)
{
}

const QWidget* MouseConflictCheck::anchor() const
{
    return anchor_;
}

// The check has no value of its own, as conflicts follow from other controls, so loading, snapshot
// and reset have nothing to do.
void MouseConflictCheck::load(const ToolSettingsManager&) {}

void MouseConflictCheck::snapshot(QVariantMap&) const {}

void MouseConflictCheck::reset(const ToolSettingsManager&) {}

// With stored true the mouse editors are reloaded by key and the in-app editors get the store's
// text; with false both get the edits passed in. The loading guard lives until the function
// returns and so covers every change made here.
void MouseConflictCheck::put_back(const Edits& mouse_edits, const Edits& inapp_edits, bool stored)
{
    const PageContext::Loading loading(*context_);
    if (stored) {
        QSet<QString> keys;
        for (const auto& [key, text] : mouse_edits)
            keys.insert(key);
        context_->load_bound_controls(QString(), keys);
    } else {
        for (const auto& [key, text] : mouse_edits) {
            if (auto* editor = qobject_cast<MouseBindingEditor*>(context_->bound_widget(key)))
                editor->set_binding(text);
        }
    }
    for (const auto& [id, text] : inapp_edits) {
        QLineEdit* editor = inapp_editor(context_, id);
        if (!editor)
            continue;
        editor->setText(stored ? inapp_editor_text(id, context_->settings()->inapp_shortcut(id)) : text);
    }
}

// Returns the names that must not be written; an empty set lets the whole save through.
QSet<QString> MouseConflictCheck::apply(ToolSettingsManager&, const QSet<QString>& changed)
{
    if (!context_ || !collect)
        return {};
    Edits mouse_edits;
    for (const QString& name : changed) {
        if (!is_mouse_binding_key(name))
            continue;
        if (auto* editor = qobject_cast<MouseBindingEditor*>(context_->bound_widget(name)))
            mouse_edits.emplace_back(name, editor->binding());
    }
    Edits inapp_edits;
    if (const auto* keys = context_->page_part<InAppKeyEditors>()) {
        for (const InAppEditor& entry : keys->entries()) {
            if (entry.editor && changed.contains(InAppKeyEditors::name_of(entry.id)) &&
                is_middle_click_binding(entry.editor->text()))
                inapp_edits.emplace_back(entry.id, entry.editor->text());
        }
    }
    // A save that touches no mouse binding and no middle-click key ends here, without looking for
    // conflicts.
    if (mouse_edits.empty() && inapp_edits.empty())
        return {};
    const std::vector<ShortcutConflict> edited = collect();
    if (edited.empty())
        return {};
    // The edits were copied above, before their controls are overwritten here; without those
    // copies they could not be shown again.
    put_back(mouse_edits, inapp_edits, true);
    const std::vector<ShortcutConflict> before = collect();
    // A conflict counts as known only if labels, binding and section are all equal. If two actions
    // already share the middle button and an edit adds a third, the entry now has three labels,
    // matches none of the earlier ones and is refused.
    const bool nothing_new = std::all_of(edited.begin(), edited.end(), [&before](const ShortcutConflict& conflict) {
        return std::find(before.begin(), before.end(), conflict) != before.end();
    });
    if (nothing_new) {
        put_back(mouse_edits, inapp_edits, false);
        return {};
    }
    QSet<QString> refused;
    for (const auto& [key, text] : mouse_edits)
        refused.insert(key);
    for (const auto& [id, text] : inapp_edits)
        refused.insert(InAppKeyEditors::name_of(id));
    // Comes after put_back(), so the editors already show the stored bindings while the message is
    // open.
    tell(edited);
    return refused;
}

void MouseConflictCheck::tell(const std::vector<ShortcutConflict>& conflicts)
{
    const QString title = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Shortcut Conflict"));
    const QString text = mouse_conflict_message(context_, conflicts);
    // A save on hiding or deleting the window cannot hold a question on it: the message then
    // stands on its own.
    if (context_->window()->isVisible())
        StandardDialog::showMessage(context_->window(), title, text);
    else if (auto* box = StandardDialog::showNonModal(nullptr, title, text, false))
        box->setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace velqa
