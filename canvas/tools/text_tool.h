#pragma once
// Places an empty text at a click and starts typing into it.

#include "canvas/tools/tool.h"

namespace velqa {

class TextTool : public Tool {
  public:
    QString name() const override { return QStringLiteral("text"); }
    ItemCategory edits_category() const override { return ItemCategory::text; }
    bool on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx) override;
    // Ends any typing; the text's own settings are saved by its panel, not here.
    void deactivate(ToolContext& ctx) override;
};

} // namespace velqa
