/*
 * Compares a key event with the binding stored under a shortcut id; a missing, empty or unparsable
 * binding matches nothing.
 */
#include "pin/pin_inapp_key.h"

#include "input/inapp_binding_text.h"
#include "settings/tool_settings_manager.h"

#include <QKeyEvent>

#include <optional>

namespace velqa {

bool matches_inapp_key(const QKeyEvent* event, const ToolSettingsManager* settings, const QString& id)
{
    const QString binding = settings ? settings->inapp_shortcut(id) : QString();
    const std::optional<InAppKeyBinding> key = parse_inapp_key(binding);
    if (!key)
        return false;
    // Other modifier flags, such as the keypad one, are masked out so that they cannot spoil the
    // exact comparison.
    const int modifiers = static_cast<int>(
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier));
    return key->key == event->key() && key->modifiers == modifiers;
}

} // namespace velqa
