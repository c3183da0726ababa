#pragma once
// The special-paste variants the item menu can offer (a fixed catalogue) and the user's
// arrangement of them: one ordered list of (option id, shown) entries, kept normalised (every
// catalogue id exactly once) and stored as one JSON text under "app/clipboard_special_paste".
// Lists are plain values; the catalogue is built once and only read. GUI thread for the store.

#include <QJsonArray>
#include <QList>
#include <QString>

#include <map>

namespace velqa {
class ToolSettingsManager;
}

namespace velqa::clipboard {

struct SpecialPasteOption {
    QString id;        // the action key the history window performs it under
    const char* label; // English source text, translated in the "ClipboardWindow" context
    const char* hint;  // English source text, translated in the "SpecialPasteDialog" context
    QString kind;      // the stored name of the text or the file kind
    QString group;     // the menu draws a separator between shown options of different groups
    bool enabled_by_default;
};

struct SpecialPasteEntry {
    QString id;
    bool enabled = true;
    bool operator==(const SpecialPasteEntry&) const = default;
};

using SpecialPasteList = QList<SpecialPasteEntry>;

// The catalogue in its fixed order, which is also the default menu order.
const QList<SpecialPasteOption>& special_paste_catalog();
// The same rows by id; callers use at() (std::out_of_range for an unknown id) with ids taken
// from a normalised list.
const std::map<QString, SpecialPasteOption>& special_paste_catalog_by_id();

// The option's label in the "ClipboardWindow" context and its hint in the "SpecialPasteDialog"
// context, in the current interface language.
QString special_paste_label(const SpecialPasteOption& option);
QString special_paste_hint(const SpecialPasteOption& option);

SpecialPasteList default_special_paste_options();
// Unknown ids and repeats dropped (the first occurrence wins with its flag); catalogue ids the
// list lacks appended in catalogue order with their defaults.
SpecialPasteList normalize_special_paste_options(const SpecialPasteList& options);
// Elements that are [id string, flag] count; a flag that is no JSON boolean gives the default.
SpecialPasteList parse_special_paste_options(const QJsonArray& array);
// [["id", true], ["id", false], ...] exactly, with ", " between elements; no normalisation.
QString serialize_special_paste_options(const SpecialPasteList& options);

// The stored list, normalised; an empty, malformed or missing value gives the defaults. A null
// manager counts as an empty value.
SpecialPasteList load_special_paste_options(const ToolSettingsManager* settings);
// Normalises and stores the list; reports nothing.
void save_special_paste_options(const ToolSettingsManager* settings, const SpecialPasteList& options);

} // namespace velqa::clipboard
