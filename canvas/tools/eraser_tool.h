#pragma once
// Removes every annotation the pointer's path touches between press and release, as one step.

#include "canvas/items/item_lease.h"
#include "canvas/tools/tool.h"

#include <QPainterPath>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

class QGraphicsItem;

namespace velqa {

class EraserTool : public Tool {
  public:
    QString name() const override { return QStringLiteral("eraser"); }
    void activate(ToolContext& ctx) override;
    void deactivate(ToolContext& ctx) override;
    bool on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx) override;
    void on_move(QPointF scene_pos, ToolContext& ctx) override;
    void on_release(QPointF scene_pos, ToolContext& ctx) override;

    void erase_at(QPointF point, ToolContext& ctx);
    void try_erase(QGraphicsItem* hit);

    bool drawing = false;
    QPointF last_point;
    bool has_last_point = false;
    std::optional<int> pending_next_number;
    std::vector<std::shared_ptr<ItemLease>> erased;
    QSet<QGraphicsItem*> erased_items;

  private:
    void erase_along(const QPainterPath& path, ToolContext& ctx);
    void push_batch(ToolContext& ctx, const QString& text);
    void reset_gesture();
};

// Whether the eraser may take this top-level item.
bool is_erasable(const QGraphicsItem* item);

} // namespace velqa
