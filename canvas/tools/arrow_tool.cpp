#include "canvas/tools/arrow_tool.h"

#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/item_commands.h"
#include "canvas/items/arrow_item.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"

#include <QLineF>

namespace velqa {

namespace {
const QString kArrowToolTag = QStringLiteral("ArrowTool");
}

bool ArrowTool::on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx)
{
    if (button != Qt::LeftButton)
        return true;
    drawing = true;
    start = scene_pos;
    if (ctx.settings) {
        if (const ToolSettings* record = ctx.settings->find_tool_settings("arrow"))
            arrow_style = normalize_arrow_style(record->value("arrow_style").toString());
    }
    const QPen pen(QBrush(color_with_opacity(ctx.color, ctx.opacity)), ctx.width, Qt::SolidLine);
    item = new ArrowItem(scene_pos, scene_pos, pen, arrow_style);
    ctx.scene->addItem(item);
    log_debug({"开始绘制: {pos}, 样式: {arrow_style}", {{"pos", debug_text(scene_pos)}, {"arrow_style", arrow_style}}},
              kArrowToolTag);
    return true;
}

void ArrowTool::on_move(QPointF scene_pos, ToolContext&)
{
    if (drawing && item)
        item->set_endpoints(start, scene_pos);
}

void ArrowTool::on_release(QPointF scene_pos, ToolContext& ctx)
{
    if (!drawing)
        return;
    drawing = false;
    ArrowItem* arrow = std::exchange(item, nullptr);
    if (!arrow) {
        log_debug({"完成绘制"}, kArrowToolTag);
        return;
    }
    const double length = QLineF(start, scene_pos).length();
    if (arrow->scene())
        arrow->scene()->removeItem(arrow);
    if (length < 10) {
        delete arrow;
        log_debug({"绘制取消：长度过短 ({length:.1f} < {min_length})", {{"length", length}, {"min_length", 10}}},
                  kArrowToolTag);
        return;
    }
    ctx.undo_stack->push(new AddItemCommand(ctx.scene, make_item_lease(arrow), "Add Item"));
    emit ctx.scene->item_auto_select_requested(arrow);
    log_debug({"完成绘制"}, kArrowToolTag);
}

void ArrowTool::deactivate(ToolContext& ctx)
{
    if (drawing)
        on_release(item ? item->end : start, ctx);
    Tool::deactivate(ctx);
}

} // namespace velqa
