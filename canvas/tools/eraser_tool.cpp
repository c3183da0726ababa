/*
 * Deletes items under the pointer while the left button is held and records what one gesture took
 * as a single undo step. Press, move and release build a path that goes through erase_along to
 * try_erase, which takes items out of the scene at once and keeps their leases in erased.
 * push_batch hands those leases to one command, and reset_gesture must come after it because it
 * drops both the leases and the saved number.
 */
#include "canvas/tools/eraser_tool.h"

#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/item_commands.h"
#include "canvas/items/canvas_item.h"
#include "canvas/items/drawing_item_mixin.h"
#include "canvas/items/numbering.h"
#include "core/logger.h"

#include <QPainterPathStroker>

#include <algorithm>

namespace velqa {

namespace {
const QString kEraserToolTag = QStringLiteral("Eraser");
}

bool is_erasable(const QGraphicsItem* item)
{
    const CanvasItem* canvas = canvas_item(item);
    return canvas && canvas->erasable();
}

void EraserTool::activate(ToolContext& ctx)
{
    Tool::activate(ctx);
    log_debug({"已激活"}, kEraserToolTag);
}

void EraserTool::deactivate(ToolContext& ctx)
{
    Tool::deactivate(ctx);
    // Items hit so far have already left the scene, so a tool switch in mid-drag still has to
    // record them for undo.
    if (!erased.empty())
        push_batch(ctx, QStringLiteral("Remove Items"));
    reset_gesture();
    log_debug({"已停用"}, kEraserToolTag);
}

void EraserTool::erase_along(const QPainterPath& path, ToolContext& ctx)
{
    const QList<QGraphicsItem*> hits =
        ctx.scene->items(path, Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform());
    for (QGraphicsItem* hit : hits)
        try_erase(hit);
}

void EraserTool::erase_at(QPointF point, ToolContext& ctx)
{
    // The circle has a radius of at least 5: width 4 gives 5, width 30 gives 15. For the same
    // widths the strip in on_move is 10 and 30 wide, so clicks and drags reach equally far.
    const double radius = std::max(5.0, ctx.width / 2);
    QPainterPath circle;
    circle.addEllipse(point, radius, radius);
    erase_along(circle, ctx);
}

void EraserTool::try_erase(QGraphicsItem* hit)
{
    // Several hits can lead to the same top-level item; erased_items lets only the first one
    // through.
    QGraphicsItem* item = top_level_item(hit);
    if (!is_erasable(item) || erased_items.contains(item))
        return;
    erased_items.insert(item);
    erased.push_back(lease_for_graphics_item(item));
    if (item->scene())
        item->scene()->removeItem(item);
}

bool EraserTool::on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx)
{
    if (button != Qt::LeftButton)
        return true;
    drawing = true;
    last_point = scene_pos;
    has_last_point = true;
    erased.clear();
    erased_items.clear();
    // Read before the first erase, so that the command gets the number as it stood when the
    // gesture began.
    pending_next_number = next_number_value(ctx.scene);
    erase_at(scene_pos, ctx);
    return true;
}

void EraserTool::on_move(QPointF scene_pos, ToolContext& ctx)
{
    if (!drawing || !has_last_point)
        return;
    QPainterPath segment(last_point);
    segment.lineTo(scene_pos);
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(10.0, ctx.width));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    erase_along(stroker.createStroke(segment), ctx);
    last_point = scene_pos;
}

void EraserTool::on_release(QPointF scene_pos, ToolContext& ctx)
{
    if (!drawing)
        return;
    erase_at(scene_pos, ctx);
    if (!erased.empty()) {
        // Counted before push_batch, which empties erased.
        const int count = static_cast<int>(erased.size());
        push_batch(ctx, QStringLiteral("Erase %1 items").arg(count));
        log_info({"删除了 {count} 个图元", {{"count", count}}}, kEraserToolTag);
    }
    reset_gesture();
}

void EraserTool::push_batch(ToolContext& ctx, const QString& text)
{
    ctx.undo_stack->push(new BatchRemoveCommand(ctx.scene, erased, text, pending_next_number));
    erased.clear();
    erased_items.clear();
}

void EraserTool::reset_gesture()
{
    erased.clear();
    erased_items.clear();
    drawing = false;
    has_last_point = false;
    pending_next_number.reset();
}

} // namespace velqa
