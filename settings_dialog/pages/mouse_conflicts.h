#pragma once
// The check that refuses a save which would bind one mouse input to two actions of one window,
// counting the window's in-app shortcuts bound to a middle click. Conflicts already stored never
// block a save; only a change that adds one is refused, with a message. GUI thread only.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velqa {

class SettingsDialog;

struct MouseConflict {
    QStringList labels;
    QString binding;
    QString section;
    bool operator==(const MouseConflict&) const = default;
};

// Lower case, no empty parts, "mousemiddle" read as "middle"; modifiers keep their order.
QString normalize_mouse_binding(const QString& text);
QString mouse_binding_display_text(const QString& text);
std::vector<MouseConflict> find_mouse_conflicts(const SettingsDialog* dialog);
QString mouse_conflict_message(const SettingsDialog* dialog,
                               const std::optional<std::vector<MouseConflict>>& conflicts = std::nullopt);
// Drops the changed mouse bindings and middle-click in-app keys from changed when they add a
// conflict, and says so.
void check_mouse_conflicts(SettingsDialog* dialog, QSet<QString>& changed);

} // namespace velqa
