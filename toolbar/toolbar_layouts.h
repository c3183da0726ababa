#pragma once
// A toolbar kind's layout as the settings store it: read, cleaned against its definition, and
// written back in the stored text of toolbar_layout_text.h. GUI thread only.

#include "toolbar/toolbar_layout_text.h"

#include <QJsonArray>

namespace velqa {

class ToolSettingsManager;

QJsonArray load_toolbar_layout(ToolSettingsManager* settings, const ToolbarLayoutDefinition& definition);
void save_toolbar_layout(ToolSettingsManager* settings, const QJsonArray& layout,
                         const ToolbarLayoutDefinition& definition);

} // namespace velqa
