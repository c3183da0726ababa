/*
 * Holds the hotkey editors in one row per function and moves their texts to and from the settings
 * store by slot number. load and reset fill the editors from the stored bindings or the defaults,
 * and snapshot lists their texts under their object names. apply gets the names that changed,
 * marks duplicates across all rows and lets apply_row write each row. Editors are held as
 * QPointer, so a destroyed one reads as null: most loops skip it, while apply_row leaves its whole
 * row as stored.
 */
#include "settings_dialog/global_hotkey_editors.h"

#include "input/editors/hotkey_editor.h"
#include "settings/action_tables.h"
#include "settings/hotkey_slots.h"
#include "settings/tool_settings_manager.h"

#include <algorithm>

namespace velqa {

const std::vector<GlobalHotkeyRow>& global_hotkey_rows()
{
    static const std::vector<GlobalHotkeyRow> rows{
        {QStringLiteral("screenshot"), QStringLiteral("hotkey_input")},
        {QStringLiteral("pin_clipboard"), QStringLiteral("pin_clipboard_hotkey_edit")},
        {QStringLiteral("clipboard"), QStringLiteral("clipboard_hotkey_edit")},
        {QStringLiteral("translation"), QStringLiteral("translation_hotkey_edit")},
        {QStringLiteral("screen_annotation"), QStringLiteral("screen_annotation_hotkey_edit")},
    };
    return rows;
}

QStringList hotkey_editor_names(const QString& base_name)
{
    QStringList names;
    for (int slot = 0; slot < GLOBAL_HOTKEY_SLOTS; ++slot)
        names << base_name + hotkey_slot_suffix(slot);
    return names;
}

bool hotkeys_applied(const QSet<QString>& applied)
{
    for (const GlobalHotkeyRow& row : global_hotkey_rows()) {
        for (const QString& name : hotkey_editor_names(row.base_name)) {
            if (applied.contains(name))
                return true;
        }
    }
    // The mouse bindings have no row in the table above, so they are recognised by the prefix of
    // their names.
    return std::any_of(applied.begin(), applied.end(),
                       [](const QString& name) { return name.startsWith(QLatin1String("quick_capture_")); });
}

GlobalHotkeyEditors::GlobalHotkeyEditors(QWidget* anchor) : anchor_(anchor) {}

void GlobalHotkeyEditors::add_row(const QString& function, const std::vector<HotkeyEdit*>& editors)
{
    Row row{function, {}};
    for (HotkeyEdit* editor : editors)
        row.editors.emplace_back(editor);
    rows_.push_back(std::move(row));
}

std::vector<HotkeyEdit*> GlobalHotkeyEditors::editors() const
{
    std::vector<HotkeyEdit*> live;
    for (const Row& row : rows_) {
        for (const QPointer<HotkeyEdit>& editor : row.editors) {
            if (editor)
                live.push_back(editor);
        }
    }
    return live;
}

GlobalHotkeyEditors::Place GlobalHotkeyEditors::place_of(const HotkeyEdit* editor) const
{
    for (const Row& row : rows_) {
        for (int slot = 0; slot < static_cast<int>(row.editors.size()); ++slot) {
            // The null test is needed because a destroyed editor's pointer is null too: without
            // it, a null argument would match the first dead slot and report it as found.
            if (editor && row.editors[slot] == editor)
                return {true, row.function, slot};
        }
    }
    return {};
}

QStringList GlobalHotkeyEditors::shown_bindings(const QString& function) const
{
    QStringList bindings;
    for (const Row& row : rows_) {
        if (row.function != function)
            continue;
        // Dead editors are left out and not replaced by empty text, so a position in the result
        // equals the slot number only while the whole row is alive.
        for (const QPointer<HotkeyEdit>& editor : row.editors) {
            if (editor)
                bindings << editor->text();
        }
    }
    return bindings;
}

const QWidget* GlobalHotkeyEditors::anchor() const
{
    return anchor_;
}

QString GlobalHotkeyEditors::save_name() const
{
    return QStringLiteral("global_hotkey_editors");
}

void GlobalHotkeyEditors::load(const ToolSettingsManager& store)
{
    for (const Row& row : rows_) {
        const QStringList stored = store.global_hotkeys(row.function);
        // Bounded by both lists: when the store gives fewer bindings than the row has editors, the
        // remaining editors keep their text.
        for (int slot = 0; slot < static_cast<int>(row.editors.size()) && slot < stored.size(); ++slot) {
            if (row.editors[slot])
                row.editors[slot]->setText(stored[slot]);
        }
    }
}

QStringList GlobalHotkeyEditors::names() const
{
    QStringList names;
    for (const Row& row : rows_) {
        for (const QPointer<HotkeyEdit>& editor : row.editors) {
            if (editor)
                names << editor->objectName();
        }
    }
    return names;
}

void GlobalHotkeyEditors::snapshot(QVariantMap& values) const
{
    for (const Row& row : rows_) {
        for (const QPointer<HotkeyEdit>& editor : row.editors) {
            if (editor)
                values.insert(editor->objectName(), editor->text());
        }
    }
}

bool GlobalHotkeyEditors::apply_row(ToolSettingsManager& store, const Row& row)
{
    // A row with a destroyed editor is not written at all, not even the slots whose editors are
    // still alive.
    if (std::any_of(row.editors.begin(), row.editors.end(), [](const QPointer<HotkeyEdit>& e) { return !e; }))
        return false;
    const QStringList old_slots = store.global_hotkeys(row.function);
    // Starting from the stored slots is what lets a skipped editor keep its binding. With F1 and
    // F2 stored, editors holding "Ctrl+" and a usable "F3" give F1 and F3, and only the second
    // slot changes.
    QStringList new_slots = old_slots;
    for (int slot = 0; slot < static_cast<int>(row.editors.size()) && slot < new_slots.size(); ++slot) {
        const QString text = row.editors[slot]->text();
        // An unfinished chord, a duplicate or an unusable one keeps the stored binding.
        if (text.endsWith(QLatin1Char('+')) || !row.editors[slot]->is_usable())
            continue;
        new_slots[slot] = text;
    }
    if (new_slots == old_slots)
        return false;
    store.set_global_hotkeys(row.function, new_slots);
    return true;
}

// Returns the names that must not count as applied. One written row is enough for an empty result,
// even if another row's input was refused; when no row was written, the names of all live editors
// are returned.
QSet<QString> GlobalHotkeyEditors::apply(ToolSettingsManager& store, const QSet<QString>& changed)
{
    const QStringList own = names();
    if (std::none_of(own.begin(), own.end(), [&changed](const QString& name) { return changed.contains(name); }))
        return {};
    const std::vector<HotkeyEdit*> all = editors();
    // Marking takes the editors of all rows together, so that a chord used by two functions can be
    // noticed, and it comes before the writes because apply_row asks each editor whether it is
    // usable.
    mark_duplicate_hotkeys(QList<HotkeyEdit*>(all.begin(), all.end()), false);
    bool any_written = false;
    for (const Row& row : rows_)
        any_written = apply_row(store, row) || any_written;
    if (any_written)
        return {};
    // Nothing reached the store: no name is left for the re-registration to act on.
    return QSet<QString>(own.begin(), own.end());
}

// Only the editors change here; the store is const and gets the defaults when a later apply writes
// them. A slot without a default entry becomes empty text.
void GlobalHotkeyEditors::reset(const ToolSettingsManager& store)
{
    const QVariantMap& defaults = store.defaults();
    for (const Row& row : rows_) {
        const QString key = global_hotkey_function_spec(row.function).key;
        for (int slot = 0; slot < static_cast<int>(row.editors.size()); ++slot) {
            if (row.editors[slot])
                row.editors[slot]->setText(defaults.value(key + hotkey_slot_suffix(slot)).toString());
        }
    }
}

} // namespace velqa
