/*
 * Ties each in-app shortcut id to its line edit and carries the bindings between the editors and
 * the settings store. load shows the stored bindings through inapp_editor_text, snapshot hands out
 * the current texts under the names made by name_of, and apply writes them back and compares the
 * store before and after. The free functions at the end find this part through the page context at
 * each call, so they also work while the page is not built.
 */
#include "settings_dialog/inapp_key_editors.h"

#include "input/inapp_binding_text.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"

#include <QLineEdit>

#include <algorithm>

namespace velqa {

namespace {

// The pin's reset-size key: a middle click bound to it is shown and edited on the mouse page.
const QString kInAppPinResetSize = QStringLiteral("inapp_pin_reset_size");

} // namespace

bool inapp_binding_shown_elsewhere(const QString& id, const QString& stored_binding)
{
    return id == kInAppPinResetSize && is_middle_click_binding(stored_binding);
}

// Esc and empty text count as the same in both directions: a stored Esc is shown as empty here,
// and apply stores a typed Esc as empty.
QString inapp_editor_text(const QString& id, const QString& binding)
{
    if (inapp_binding_shown_elsewhere(id, binding))
        return {};
    return is_escape_key_text(binding) ? QString() : binding;
}

InAppKeyEditors::InAppKeyEditors(QWidget* anchor) : anchor_(anchor) {}

void InAppKeyEditors::add(const QString& id, QLineEdit* editor)
{
    entries_.push_back({id, editor});
}

QLineEdit* InAppKeyEditors::editor(const QString& id) const
{
    // The first entry with the id wins. The result is null both for an unknown id and for an
    // editor that has been destroyed.
    for (const InAppEditor& entry : entries_) {
        if (entry.id == id)
            return entry.editor;
    }
    return nullptr;
}

const std::vector<InAppEditor>& InAppKeyEditors::entries() const
{
    return entries_;
}

QString InAppKeyEditors::name_of(const QString& id)
{
    // The prefix is added even to an id that already has it: "inapp_pin_reset_size" becomes
    // "inapp_inapp_pin_reset_size". Convert back with setting_of_name, not by comparing a name
    // with an id.
    return QStringLiteral("inapp_") + id;
}

QString InAppKeyEditors::setting_of_name(const QString& name) const
{
    for (const InAppEditor& entry : entries_)
        if (name_of(entry.id) == name)
            return entry.id;
    return {};
}

const QWidget* InAppKeyEditors::control_of_name(const QString& name) const
{
    const QString id = setting_of_name(name);
    return id.isEmpty() ? nullptr : editor(id);
}

const QWidget* InAppKeyEditors::anchor() const
{
    return anchor_;
}

QString InAppKeyEditors::save_name() const
{
    return QStringLiteral("inapp_key_editors");
}

void InAppKeyEditors::load(const ToolSettingsManager& store)
{
    for (const InAppEditor& entry : entries_) {
        if (entry.editor)
            entry.editor->setText(inapp_editor_text(entry.id, store.inapp_shortcut(entry.id)));
    }
}

void InAppKeyEditors::snapshot(QVariantMap& values) const
{
    // A destroyed editor is listed with empty text, so the set of names stays the same between two
    // snapshots.
    for (const InAppEditor& entry : entries_)
        values.insert(name_of(entry.id), entry.editor ? entry.editor->text() : QString());
}

QStringList InAppKeyEditors::stored_bindings(const ToolSettingsManager& store) const
{
    QStringList bindings;
    for (const InAppEditor& entry : entries_)
        bindings << store.inapp_shortcut(entry.id);
    return bindings;
}

// One changed name makes every live editor's text go to the store, not just the changed one. The
// result holds the names that must not count as applied: none if any stored binding changed,
// otherwise all of them.
QSet<QString> InAppKeyEditors::apply(ToolSettingsManager& store, const QSet<QString>& changed)
{
    const bool any = std::any_of(entries_.begin(), entries_.end(),
                                 [&changed](const InAppEditor& entry) { return changed.contains(name_of(entry.id)); });
    if (!any)
        return {};
    // The store is read before and after the writes, so what counts is the stored result and not
    // the edited text. If the only edit is an unfinished "Ctrl+", it is skipped below, both lists
    // match and the save reports nothing applied.
    const QStringList before = stored_bindings(store);
    for (const InAppEditor& entry : entries_) {
        if (!entry.editor)
            continue;
        const QString text = entry.editor->text();
        // A trailing plus means the chord is unfinished; the stored binding stays.
        if (text.endsWith(QLatin1Char('+')))
            continue;
        // The empty key editor must not overwrite a binding the mouse page edits.
        if (text.isEmpty() && inapp_binding_shown_elsewhere(entry.id, store.inapp_shortcut(entry.id)))
            continue;
        store.set_inapp_shortcut(entry.id, is_escape_key_text(text) ? QString() : text);
    }
    if (stored_bindings(store) != before)
        return {};
    // Nothing really changed: no name is left for the effects (open pins reading their bindings
    // again) to act on.
    QSet<QString> unchanged;
    for (const InAppEditor& entry : entries_)
        unchanged.insert(name_of(entry.id));
    return unchanged;
}

void InAppKeyEditors::reset(const ToolSettingsManager& store)
{
    const QVariantMap& defaults = store.defaults();
    for (const InAppEditor& entry : entries_) {
        if (!entry.editor)
            continue;
        // The reset-size editor is emptied and does not take its default, and while it is empty
        // apply leaves a stored middle click alone. An id without a default also becomes empty.
        entry.editor->setText(entry.id == kInAppPinResetSize ? QString()
                                                             : defaults.value(entry.id, QString()).toString());
    }
}

QLineEdit* inapp_editor(const PageContext* context, const QString& id)
{
    const auto* part = context->page_part<InAppKeyEditors>();
    return part ? part->editor(id) : nullptr;
}

const std::vector<InAppEditor>& inapp_entries(const PageContext* context)
{
    // Static because the function returns a reference: a local empty list would be gone when the
    // caller reads it.
    static const std::vector<InAppEditor> none;
    const auto* part = context->page_part<InAppKeyEditors>();
    return part ? part->entries() : none;
}

bool inapp_shortcuts_applied(const PageContext* context)
{
    const auto* part = context->page_part<InAppKeyEditors>();
    if (!part)
        return false;
    const QSet<QString> applied = context->applied_settings();
    // Applied settings are listed by save name, so each id goes through name_of before the lookup;
    // a bare id would not match.
    return std::any_of(part->entries().begin(), part->entries().end(), [&applied](const InAppEditor& entry) {
        return applied.contains(InAppKeyEditors::name_of(entry.id));
    });
}

} // namespace velqa
