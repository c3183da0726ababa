#pragma once
// The "Separator" card of the clipboard page: what joins several clipboard items pasted together,
// picked from six ready-made separators or typed under "Custom", where a backslash, a line feed
// and a tab are written as "\\", "\n" and "\t". The dialog's load, snapshot, save and page reset
// reach the card through the two functions that put a separator in and read it back.
// GUI thread only.

#include <QString>

namespace velqa {

class SettingCardGroup;
class PageContext;

inline constexpr const char* kSeparatorComboName = "clipboard_separator_combo";
inline constexpr const char* kSeparatorEditName = "clipboard_separator_edit";

// Makes the card in group, showing the stored separator, and hands the dialog the two functions
// below.
void build_separator_card(PageContext* context, SettingCardGroup* group);

// A preset's item when one holds separator exactly, otherwise "Custom" with the escaped text in
// the visible edit. Nothing happens while the card is not built.
void show_separator(PageContext* context, const QString& separator);
// The separator the card holds; the stored one while the card is not built.
QString separator_from_controls(const PageContext* context);

QString escape_separator(const QString& text);
// "\n", "\t" and "\\" become their characters (case-sensitive); every other character, a lone
// backslash at the end included, is copied as it is.
QString unescape_separator(const QString& text);

} // namespace velqa
