#pragma once
// Mouse-action defaults of the binding tables. Threads: pure over constant tables.

#include "settings/action_tables.h"

namespace velqa {

// The row's default binding; throws std::out_of_range ("unknown mouse action: " + id).
QString mouse_action_default_binding(const MouseActionTable& table, const QString& id);

} // namespace velqa
