/*
 * Draws freehand strokes and holds the two helpers that the highlighter shares. A press starts a
 * StrokePathBuilder and puts a live StrokeItem in the scene, moves feed both through grow_stroke,
 * and release or deactivation ends in commit_stroke, which pushes the finished stroke.
 */
#include "canvas/tools/pen_tool.h"

#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/item_commands.h"
#include "canvas/items/stroke_item.h"
#include "settings/tool_settings_manager.h"

namespace velqa {

void grow_stroke(StrokeItem* item, std::optional<StrokePathBuilder>& builder, QPointF point)
{
    if (!item || !builder)
        return;
    if (builder->add_point(point, shift_held()))
        item->update_path(builder->path, builder->take_dirty_index());
}

bool commit_stroke(StrokeItem*& item, std::optional<StrokePathBuilder>& builder, ToolContext& ctx)
{
    // Both are emptied before anything else, so a second call, such as deactivate after a release,
    // finds nothing and pushes no extra step.
    StrokeItem* stroke = std::exchange(item, nullptr);
    std::optional<StrokePathBuilder> taken = std::exchange(builder, std::nullopt);
    if (!stroke || !taken)
        return false;
    if (taken->finish())
        stroke->update_path(taken->path, taken->take_dirty_index());
    stroke->finalize_bounds();
    // Without an undo stack the stroke is still finished and stays in the scene, and the result is
    // still true.
    if (ctx.undo_stack)
        ctx.undo_stack->push(new AddItemCommand(ctx.scene, make_item_lease(stroke), "Add Item"));
    return true;
}

bool PenTool::on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx)
{
    if (button != Qt::LeftButton)
        return true;
    // commit clears drawing, so it has to come before the flag is set. It also finishes a stroke
    // whose release never arrived.
    commit(ctx);
    drawing = true;
    if (ctx.settings) {
        if (const ToolSettings* record = ctx.settings->find_tool_settings("pen"))
            line_style = record->value("line_style", QStringLiteral("solid")).toString();
    }
    builder.emplace();
    builder->start(scene_pos, snap_angle(ctx), true);
    QPen pen(QBrush(color_with_opacity(ctx.color, ctx.opacity)), ctx.width, Qt::SolidLine);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    apply_line_style_to_pen(pen, line_style);
    item = new StrokeItem(builder->path, pen, false);
    ctx.scene->addItem(item);
    return true;
}

void PenTool::on_move(QPointF scene_pos, ToolContext&)
{
    if (drawing)
        grow_stroke(item, builder, scene_pos);
}

void PenTool::commit(ToolContext& ctx)
{
    drawing = false;
    commit_stroke(item, builder, ctx);
}

void PenTool::deactivate(ToolContext& ctx)
{
    commit(ctx);
    Tool::deactivate(ctx);
}

} // namespace velqa
