/*
 * Runs the press, drag and release gesture for tools that supply only the shape itself. on_press
 * passes stored settings to read_settings and puts the item from create_item in the scene, on_move
 * resizes it through set_item_rect, and on_release deletes it or pushes it as an undo step.
 * Subclasses work on the shared item field, so it must be set whenever set_item_rect or item_rect
 * is called.
 */
#include "canvas/tools/shape_drag_tool.h"

#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/item_commands.h"
#include "canvas/items/stroke_item.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"

#include <QGraphicsItem>

namespace velqa {

void ShapeDragTool::read_settings(const QVariantMap& values)
{
    line_style = values.value("line_style").toString();
}

bool ShapeDragTool::on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx)
{
    if (button != Qt::LeftButton)
        return true;
    drawing = true;
    start = scene_pos;
    QPen pen(QBrush(color_with_opacity(ctx.color, ctx.opacity)), ctx.width, Qt::SolidLine, Qt::SquareCap,
             Qt::BevelJoin);
    if (ctx.settings) {
        if (ToolSettings* record = ctx.settings->find_tool_settings(name())) {
            // Both values are handed over whatever the subclass: the base keeps line_style, and
            // RectTool takes corner_radius as well.
            QVariantMap values;
            values.insert("line_style", record->value("line_style", QStringLiteral("solid")));
            values.insert("corner_radius", record->value("corner_radius", 0));
            read_settings(values);
        }
    }
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    apply_line_style_to_pen(pen, line_style);
    item = create_item(scene_pos, pen);
    ctx.scene->addItem(item);
    log_debug({"开始绘制: {pos}", {{"pos", debug_text(scene_pos)}}}, log_tag());
    return true;
}

void ShapeDragTool::on_move(QPointF scene_pos, ToolContext&)
{
    if (drawing && item)
        set_item_rect(shape_rect(start, scene_pos, shift_held()));
}

void ShapeDragTool::on_release(QPointF, ToolContext& ctx)
{
    if (!drawing)
        return;
    drawing = false;
    if (item) {
        // Read before item is cleared, since the overrides look at that field. The release
        // position is not used, so a rectangle pressed without a move is still 0 by 0 and gets
        // discarded.
        const QRectF rect = item_rect();
        QGraphicsItem* shape = std::exchange(item, nullptr);
        if (shape->scene())
            shape->scene()->removeItem(shape);
        if (rect.width() < 10 || rect.height() < 10) {
            delete shape;
            log_debug({"绘制取消：尺寸过小 ({width:.1f}x{height:.1f} < {min_size})",
                       {{"width", rect.width()}, {"height", rect.height()}, {"min_size", 10}}},
                      log_tag());
            return;
        }
        ctx.undo_stack->push(new AddItemCommand(ctx.scene, lease_for_graphics_item(shape), "Add Item"));
        emit ctx.scene->item_auto_select_requested(shape);
    }
    log_debug({"完成绘制"}, log_tag());
}

void ShapeDragTool::deactivate(ToolContext& ctx)
{
    // on_release ignores its position, so passing start does not shrink the shape; it keeps the
    // size from the last move.
    if (drawing)
        on_release(start, ctx);
    Tool::deactivate(ctx);
}

} // namespace velqa
