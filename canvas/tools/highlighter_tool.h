/*
 * Declares a tool whose draw_mode decides which part of its state is in use: item and builder for
 * freehand strokes, or rect_item, rect_start, has_rect and last_pos for rectangles.
 */
#pragma once
// Highlighter marks: free-hand strokes three times the tool width, or filled rectangles.

#include "canvas/items/stroke_path_builder.h"
#include "canvas/tools/tool.h"

#include <optional>

namespace velqa {

class RectItem;
class StrokeItem;

class HighlighterTool : public Tool {
  public:
    QString name() const override { return QStringLiteral("highlighter"); }
    bool auto_select_is_a_setting() const override { return true; }
    bool picks_own_boxes_only() const override { return true; }
    bool on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx) override;
    void on_move(QPointF scene_pos, ToolContext& ctx) override;
    void on_release(QPointF scene_pos, ToolContext& ctx) override;
    void deactivate(ToolContext& ctx) override;

    bool drawing = false;
    StrokeItem* item = nullptr;
    RectItem* rect_item = nullptr;
    QPointF rect_start;
    bool has_rect = false;
    QPointF last_pos;
    std::optional<StrokePathBuilder> builder;
    // Set on a left press and left alone until the next one, so a drag ends in the mode it began
    // in.
    QString draw_mode = QStringLiteral("freehand");

  private:
    // Any value other than "rect" counts as freehand.
    bool rect_mode() const { return draw_mode == QLatin1String("rect"); }
    void commit_freehand(ToolContext& ctx);
};

} // namespace velqa
