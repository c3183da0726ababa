// Mouse bindings with each window's own defaults, and the parser of the quick-capture gestures
// (a drag with one or two modifiers held, such as "win+dragleft").
#include "settings/mouse_bindings.h"

#include "settings/enumerated_settings.h"
#include "settings/tool_settings_manager.h"

#include <algorithm>
#include <stdexcept>

namespace velqa {

namespace {

const QString kDragPrefix = QStringLiteral("drag");

// A stored entry, even an empty one, wins over the window's default. A text variant is never
// null, so value() keeps this default instead of the key's registered one.
QString read_binding(const ToolSettingsManager& settings, const QString& key, const QString& fallback)
{
    return settings.value(key, QVariant(fallback)).toString();
}

std::optional<QuickCaptureBinding> parse_quick_capture(const QString& text, const QString& action)
{
    const QStringList parts = text.toLower().split(QLatin1Char('+'));
    const QString gesture = parts.back();
    QStringList modifiers;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        if (!modifiers.contains(parts[i]))
            modifiers.append(parts[i]);
    std::sort(modifiers.begin(), modifiers.end());
    if (!gesture.startsWith(kDragPrefix) || modifiers.isEmpty() || modifiers.size() > 2)
        return std::nullopt;
    const QString button = gesture.mid(kDragPrefix.size());
    if (!mouse_gesture_buttons.contains(button))
        return std::nullopt;
    for (const QString& modifier : modifiers)
        if (!mouse_gesture_modifiers.contains(modifier))
            return std::nullopt;
    return QuickCaptureBinding{modifiers, button, action};
}

} // namespace

QString mouse_action_default_binding(const MouseActionTable& table, const QString& id)
{
    for (const MouseActionSpec& row : table.rows)
        if (row.id == id)
            return row.default_binding;
    throw std::out_of_range(("unknown mouse action: " + id).toStdString());
}

QString ToolSettingsManager::mouse_capture_binding(const ToolSettingsManager* settings, const QString& id)
{
    QString fallback = mouse_action_default_binding(capture_mouse_action_specs(), id);
    if (!settings)
        return fallback;
    if (id == QLatin1String("copy") && !settings->double_click_copy_close())
        fallback = QString();
    return read_binding(*settings, QStringLiteral("mouse_capture_") + id, fallback);
}

QString ToolSettingsManager::mouse_clipboard_binding(const ToolSettingsManager* settings, const QString& id)
{
    const QString fallback = mouse_action_default_binding(clipboard_mouse_action_specs(), id);
    return read_binding(*settings, QStringLiteral("mouse_clipboard_") + id, fallback);
}

QString ToolSettingsManager::mouse_long_binding(const ToolSettingsManager* settings, const QString& id)
{
    if (!settings)
        return QString();
    return read_binding(*settings, QStringLiteral("mouse_long_") + id, QString());
}

QString ToolSettingsManager::mouse_pin_binding(const ToolSettingsManager* settings, const QString& id)
{
    QString fallback = mouse_action_default_binding(pin_mouse_action_specs(), id);
    if (!settings)
        return fallback;
    if (id == QLatin1String("reset")) {
        // A middle click bound to "reset size" in the pin's key bindings also resets by mouse.
        const QString shortcut = settings->inapp_shortcut(QStringLiteral("inapp_pin_reset_size"));
        if (shortcut.contains(MOUSE_MIDDLE_WORD))
            fallback = QString(shortcut).replace(MOUSE_MIDDLE_WORD, QStringLiteral("middle"));
    }
    return read_binding(*settings, QStringLiteral("mouse_pin_") + id, fallback);
}

QString ToolSettingsManager::quick_capture_binding(const ToolSettingsManager* settings, const QString& id)
{
    const QString fallback = mouse_action_default_binding(quick_capture_action_specs(), id);
    return read_binding(*settings, QStringLiteral("quick_capture_") + id, fallback);
}

std::vector<QuickCaptureBinding> ToolSettingsManager::quick_capture_bindings(const ToolSettingsManager* settings)
{
    std::vector<QuickCaptureBinding> result;
    for (const MouseActionSpec& row : quick_capture_action_specs().rows) {
        const std::optional<QuickCaptureBinding> parsed =
            parse_quick_capture(quick_capture_binding(settings, row.id), row.id);
        if (!parsed)
            continue;
        const bool taken = std::any_of(result.begin(), result.end(), [&](const QuickCaptureBinding& earlier) {
            return earlier.modifiers == parsed->modifiers && earlier.button == parsed->button;
        });
        if (!taken)
            result.push_back(*parsed);
    }
    return result;
}

QString ToolSettingsManager::inapp_shortcut(const QString& id) const
{
    const QString path = QStringLiteral("inapp/") + id;
    return read_path(path, defaults_.value(id, QString())).toString();
}

void ToolSettingsManager::set_inapp_shortcut(const QString& id, const QString& binding)
{
    store_value(QStringLiteral("inapp/") + id, binding);
}

} // namespace velqa
