// Reading one tool's value, finding a tool's record and updating it with a save and a signal.
#include "settings/tool_settings_manager.h"

namespace velqa {

QVariant ToolSettings::value(const QString& key, const QVariant& fallback) const
{
    const QVariant chosen = fallback.isValid() && !fallback.isNull() ? fallback : defaults.value(key);
    return values.value(key, chosen);
}

void ToolSettings::merge_values(const QVariantMap& changes)
{
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        values.insert(it.key(), it.value());
}

QVariant ToolSettingsManager::tool_value(const QString& tool, const QString& key, const QVariant& fallback) const
{
    const auto record = tool_settings_.constFind(tool);
    return record == tool_settings_.constEnd() ? fallback : record->value(key, fallback);
}

ToolSettings* ToolSettingsManager::find_tool_settings(const QString& tool)
{
    // find() detaches, so a copy of the map handed out earlier keeps its values.
    const auto record = tool_settings_.find(tool);
    return record == tool_settings_.end() ? nullptr : &record.value();
}

void ToolSettingsManager::update_tool_settings(const QString& tool, const QVariantMap& values, bool save)
{
    ToolSettings* record = find_tool_settings(tool);
    if (!record)
        return;
    record->merge_values(values);
    if (save)
        save_tool_settings(*record);
    emit settings_changed(tool, record->values);
}

} // namespace velqa
