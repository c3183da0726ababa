/*
 * Draws highlighter marks in one of two modes, chosen at each left press. Freehand marks go
 * through a StrokePathBuilder and the grow_stroke and commit_stroke helpers shared with the pen,
 * while rectangles are previewed as a live RectItem and committed or dropped on release.
 * Deactivating the tool finishes whichever mark is pending.
 */
#include "canvas/tools/highlighter_tool.h"

#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/item_commands.h"
#include "canvas/items/rect_item.h"
#include "canvas/items/stroke_item.h"
#include "canvas/tools/pen_tool.h"
#include "settings/tool_settings_manager.h"

#include <algorithm>

namespace velqa {

bool HighlighterTool::on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx)
{
    if (button != Qt::LeftButton)
        return true;
    // Has to run before draw_mode is read again and before item and builder are reused: a stroke
    // whose release never came is finished here.
    commit_freehand(ctx);
    draw_mode = QStringLiteral("freehand");
    if (ctx.settings) {
        if (const ToolSettings* record = ctx.settings->find_tool_settings("highlighter"))
            draw_mode = record->value("draw_mode", QStringLiteral("freehand")).toString();
    }
    const QColor color = color_with_opacity(ctx.color, ctx.opacity);
    drawing = true;
    if (rect_mode()) {
        rect_start = last_pos = scene_pos;
        has_rect = true;
        QPen pen(QBrush(color), std::max(ctx.width, 1.0), Qt::SolidLine);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        rect_item = new RectItem(QRectF(scene_pos, QSizeF(0, 0)), pen, 0);
        rect_item->setBrush(QBrush(color));
        rect_item->setZValue(10);
        rect_item->highlighter = true;
        rect_item->filled = true;
        ctx.scene->addItem(rect_item);
        return true;
    }
    builder.emplace();
    builder->start(scene_pos, snap_angle(ctx), true);
    const QPen pen(QBrush(color), 3 * ctx.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    item = new StrokeItem(builder->path, pen, true);
    ctx.scene->addItem(item);
    return true;
}

void HighlighterTool::on_move(QPointF scene_pos, ToolContext&)
{
    if (!drawing)
        return;
    if (!rect_mode()) {
        grow_stroke(item, builder, scene_pos);
        return;
    }
    if (rect_item && has_rect) {
        last_pos = scene_pos;
        rect_item->set_rect(QRectF(rect_start, scene_pos).normalized());
    }
}

void HighlighterTool::on_release(QPointF scene_pos, ToolContext& ctx)
{
    if (!rect_mode()) {
        commit_freehand(ctx);
        return;
    }
    if (!drawing)
        return;
    drawing = false;
    RectItem* mark = std::exchange(rect_item, nullptr);
    // Measured from the release point, not from the last move. Both sides must reach 10: a drag
    // from (50, 50) to (40, 90) gives 10 by 40 and is kept, while one ending at (41, 90) is 9 wide
    // and is deleted.
    const QRectF area = QRectF(rect_start, scene_pos).normalized();
    has_rect = false;
    if (!mark)
        return;
    // removeItem gives ownership back to the caller, so the mark can then be deleted or leased to
    // the command.
    if (mark->scene())
        mark->scene()->removeItem(mark);
    if (area.width() < 10 || area.height() < 10) {
        delete mark;
        return;
    }
    ctx.undo_stack->push(new AddItemCommand(ctx.scene, make_item_lease(mark), "Add Item"));
    emit ctx.scene->item_auto_select_requested(mark);
}

void HighlighterTool::commit_freehand(ToolContext& ctx)
{
    if (commit_stroke(item, builder, ctx))
        drawing = false;
}

void HighlighterTool::deactivate(ToolContext& ctx)
{
    if (rect_mode()) {
        // There is no release position here, so the last one seen by a press or move ends the
        // drag.
        if (drawing)
            on_release(last_pos, ctx);
    } else {
        commit_freehand(ctx);
    }
    Tool::deactivate(ctx);
}

} // namespace velqa
