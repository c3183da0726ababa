/*
 * Drags out one spotlight rectangle at a time: a press adds an empty item, moves resize it, and
 * release takes it out of the scene, then deletes it if it is too small or pushes it as an undo
 * step.
 */
#include "canvas/tools/spotlight_tool.h"

#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/item_commands.h"
#include "canvas/items/spotlight_item.h"

#include <algorithm>

namespace velqa {

bool SpotlightTool::on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx)
{
    if (button != Qt::LeftButton)
        return true;
    drawing = true;
    start = scene_pos;
    // The opacity goes to the scene's curtain and not to the new item, so a press changes it even
    // when the drag is later discarded.
    ensure_spotlight_curtain(ctx.scene)->setOpacity(std::clamp(ctx.opacity, 0.0, 1.0));
    item = new SpotlightItem(QRectF(scene_pos, QSizeF(0, 0)), 0);
    ctx.scene->addItem(item);
    return true;
}

void SpotlightTool::on_move(QPointF scene_pos, ToolContext&)
{
    if (drawing && item)
        item->set_rect(QRectF(start, scene_pos).normalized());
}

void SpotlightTool::on_release(QPointF scene_pos, ToolContext& ctx)
{
    if (!drawing)
        return;
    drawing = false;
    SpotlightItem* spotlight = std::exchange(item, nullptr);
    if (!spotlight)
        return;
    if (spotlight->scene())
        spotlight->scene()->removeItem(spotlight);
    const QRectF area = QRectF(start, scene_pos).normalized();
    // One short side is enough to discard: 200 by 9 goes, 10 by 10 stays.
    if (area.width() < 10 || area.height() < 10) {
        delete spotlight;
        return;
    }
    ctx.undo_stack->push(new AddItemCommand(ctx.scene, make_item_lease(spotlight), "Add Item"));
    emit ctx.scene->item_auto_select_requested(spotlight);
}

} // namespace velqa
