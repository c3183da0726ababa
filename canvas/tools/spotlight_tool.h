#pragma once
// Drags out spotlight rectangles; the scene's curtain darkens everything else.

#include "canvas/tools/tool.h"

namespace velqa {

class SpotlightItem;

class SpotlightTool : public Tool {
  public:
    QString name() const override { return QStringLiteral("spotlight"); }
    bool auto_select_is_a_setting() const override { return true; }
    bool on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx) override;
    void on_move(QPointF scene_pos, ToolContext& ctx) override;
    void on_release(QPointF scene_pos, ToolContext& ctx) override;

    bool drawing = false;
    QPointF start;
    SpotlightItem* item = nullptr;
};

} // namespace velqa
