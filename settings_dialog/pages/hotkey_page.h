#pragma once
// The global hotkeys of the hotkey page: who owns an editor, the replace-or-restore question
// when an edit takes a binding another editor holds, and the duplicate marks over all twenty
// editors. GUI thread only.

#include <QString>

#include <optional>
#include <vector>

namespace velqa {

class HotkeyEdit;
class PageContext;

struct HotkeyEditOwner {
    bool found = false;
    QString function;
    // The function's label, with the slot number from the second slot on: "Clipboard (3)".
    QString label;
    int slot = 0;
};

// The binding a hotkey text stands for, the same for any order or case of its modifiers; empty
// for an empty text, one still being typed or one that is no binding.
std::optional<QString> hotkey_binding_identity(const QString& text);

std::vector<HotkeyEdit*> page_hotkey_edits(const PageContext* context);
HotkeyEditOwner hotkey_edit_owner(const PageContext* context, const HotkeyEdit* editor);
void check_global_hotkey_conflict(PageContext* context, HotkeyEdit* editor);
bool mark_page_duplicate_hotkeys(const PageContext* context, bool check_availability);
// Asks whether the binding moves from its other holder; true for Yes.
bool confirm_shortcut_replace(PageContext* context, const QString& key_text, const QString& owner_label);

} // namespace velqa
