#pragma once
// Straight arrows dragged from tail to head in the style of the arrow settings.

#include "canvas/tools/tool.h"

namespace velqa {

class ArrowItem;

class ArrowTool : public Tool {
  public:
    explicit ArrowTool(QString style = QStringLiteral("single")) : arrow_style(std::move(style)) {}
    QString name() const override { return QStringLiteral("arrow"); }
    ItemCategory edits_category() const override { return ItemCategory::arrow; }
    bool auto_select_is_a_setting() const override { return true; }
    bool on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx) override;
    void on_move(QPointF scene_pos, ToolContext& ctx) override;
    void on_release(QPointF scene_pos, ToolContext& ctx) override;
    void deactivate(ToolContext& ctx) override;

    bool drawing = false;
    QPointF start;
    ArrowItem* item = nullptr;
    QString arrow_style;
};

} // namespace velqa
