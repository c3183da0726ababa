#pragma once
// The watermark's entry in the tool table: it takes presses and draws nothing, since a
// watermark is added from the tool bar.

#include "canvas/tools/tool.h"

namespace velqa {

class WatermarkTool : public Tool {
  public:
    QString name() const override { return QStringLiteral("watermark"); }
    bool on_press(QPointF, Qt::MouseButton, ToolContext&) override { return true; }
};

} // namespace velqa
