#pragma once
// The pointer: takes presses so that nothing is drawn; the view hands them to the scene.

#include "canvas/tools/tool.h"

namespace velqa {

class CursorTool : public Tool {
  public:
    QString name() const override { return QStringLiteral("cursor"); }
    bool on_press(QPointF, Qt::MouseButton, ToolContext&) override { return true; }
};

} // namespace velqa
