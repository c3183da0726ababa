#include "clipboard/theme/theme_manager.h"

#include "settings/tool_settings_manager.h"

namespace velqa::clipboard {

ThemeManager* ThemeManager::instance()
{
    static ThemeManager* manager = new ThemeManager;
    return manager;
}

ThemeManager::ThemeManager()
{
    qRegisterMetaType<Theme>();
    theme_ = find_theme(ToolSettingsManager::instance()->clipboard_theme()).value_or(builtin_themes().front().second);
}

bool ThemeManager::set_theme(const QString& id)
{
    const std::optional<Theme> preset = find_theme(id);
    if (!preset)
        return false;
    theme_ = *preset;
    ToolSettingsManager::instance()->store_value(QStringLiteral("clipboard/theme"), id);
    emit theme_changed(theme_);
    return true;
}

} // namespace velqa::clipboard
