/*
 * Carries a toolbar's layout between the tool settings and its JSON form, cleaning it on load as
 * well as on save.
 */
#include "toolbar/toolbar_layouts.h"

#include "settings/tool_settings_manager.h"

namespace velqa {

QJsonArray load_toolbar_layout(ToolSettingsManager* settings, const ToolbarLayoutDefinition& definition)
{
    // Empty text isn't a JSON array, so the parser answers it with the default layout.
    const QString text = settings->value(definition.settings_key, QString()).toString();
    return parse_toolbar_layout(text.toUtf8(), definition);
}

void save_toolbar_layout(ToolSettingsManager* settings, const QJsonArray& layout,
                         const ToolbarLayoutDefinition& definition)
{
    settings->set_value(definition.settings_key, toolbar_layout_text(layout, definition));
}

} // namespace velqa
