#include "settings/kit_constants.h"

namespace velqa {

QString ToolbarLayoutSpec::visibility(const QString& tool, const QString& stored) const
{
    if (always_shown.contains(tool))
        return TOOL_VISIBILITY_SHOW;
    if (stored == TOOL_VISIBILITY_SHOW || stored == TOOL_VISIBILITY_MORE || stored == TOOL_VISIBILITY_HIDE)
        return stored;
    return in_more_by_default.contains(tool) ? TOOL_VISIBILITY_MORE : TOOL_VISIBILITY_SHOW;
}

} // namespace velqa
