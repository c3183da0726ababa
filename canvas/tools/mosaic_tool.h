#pragma once
// Drags out mosaic rectangles or brushes mosaic strokes over the capture.

#include "canvas/tools/tool.h"

#include <QPainterPath>

#include <optional>

namespace velqa {

class MosaicItem;

class MosaicTool : public Tool {
  public:
    QString name() const override { return QStringLiteral("mosaic"); }
    bool auto_select_is_a_setting() const override { return true; }
    bool picks_own_boxes_only() const override { return true; }
    bool on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx) override;
    void on_move(QPointF scene_pos, ToolContext& ctx) override;
    void on_release(QPointF scene_pos, ToolContext& ctx) override;
    void activate(ToolContext& ctx) override;
    void deactivate(ToolContext& ctx) override;

    // The tool's setting of key with the tool's own defaults; invalid for keys it has none of.
    static QVariant setting(const ToolContext& ctx, const QString& key);
    static int block_size(const ToolContext& ctx);
    static QString draw_mode_setting(const ToolContext& ctx);

    bool drawing = false;
    MosaicItem* item = nullptr;
    std::optional<QPainterPath> path;
    std::optional<QPointF> start;
    QString draw_mode = QStringLiteral("freehand");
    std::optional<QPointF> last_point;

  private:
    void discard_item(ToolContext& ctx);
    void reset();
};

} // namespace velqa
