#pragma once
// The conflicts of the mouse shortcuts now shown: one mouse input bound to two actions of one
// window, counting the window's in-app shortcuts bound to a middle click, and the message that
// lists them. The dialog's save refuses an edit that adds one. GUI thread only.

#include "settings_dialog/settings_dialog.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velqa {

using MouseConflict = ShortcutConflict;

// Lower case, no empty parts, "mousemiddle" read as "middle"; modifiers keep their order.
QString normalize_mouse_binding(const QString& text);
QString mouse_binding_display_text(const QString& text);
std::vector<MouseConflict> find_mouse_conflicts(const SettingsDialog* dialog);
QString mouse_conflict_message(const SettingsDialog* dialog,
                               const std::optional<std::vector<MouseConflict>>& conflicts = std::nullopt);
// Gives the dialog's conflict check this page's list and message.
void install_mouse_conflict_check(SettingsDialog* dialog);

} // namespace velqa
