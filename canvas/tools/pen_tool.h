#pragma once
// Free-hand pen strokes, smoothed, straight and angle-snapped while Shift is held.

#include "canvas/items/stroke_path_builder.h"
#include "canvas/tools/tool.h"

#include <optional>

namespace velqa {

class StrokeItem;

class PenTool : public Tool {
  public:
    explicit PenTool(QString line_style = QStringLiteral("solid")) : line_style(std::move(line_style)) {}
    QString name() const override { return QStringLiteral("pen"); }
    bool on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx) override;
    void on_move(QPointF scene_pos, ToolContext& ctx) override;
    void on_release(QPointF, ToolContext& ctx) override { commit(ctx); }
    void deactivate(ToolContext& ctx) override;

    bool drawing = false;
    StrokeItem* item = nullptr;
    std::optional<StrokePathBuilder> builder;
    QString line_style;

  private:
    void commit(ToolContext& ctx);
};

// Shared by the pen and the highlighter: feed a point to the builder and the item.
void grow_stroke(StrokeItem* item, std::optional<StrokePathBuilder>& builder, QPointF point);
// Finish the builder, shrink the bounds and push "Add Item"; false when nothing was pending.
bool commit_stroke(StrokeItem*& item, std::optional<StrokePathBuilder>& builder, ToolContext& ctx);

} // namespace velqa
