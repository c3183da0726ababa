#pragma once
// Whether a key press is a pin's in-app shortcut, by the shortcut's id in the settings.

class QKeyEvent;
class QString;

namespace velqa {

class ToolSettingsManager;

// The key of the shortcut, exactly with its modifiers; false without settings or binding.
bool matches_inapp_key(const QKeyEvent* event, const ToolSettingsManager* settings, const QString& id);

} // namespace velqa
