#pragma once
// The screen annotation page's "Global Hotkey" card: its description names the mode's bindings as
// the key page's editors hold them (saved or not), or the stored ones while that page is not built.
// GUI thread.

#include <QString>
#include <QStringList>

namespace velqa {

class SettingsDialog;

// "ctrl+alt+a" reads "Ctrl + Alt + A"; bindings joined with "  /  "; empty bindings skipped.
QString hotkey_summary(const QStringList& bindings);
void refresh_annotation_hotkey_card(SettingsDialog* dialog);

} // namespace velqa
