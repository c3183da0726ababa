/*
 * Places a numbered marker on a left press and applies a newly picked marker style. on_press takes
 * the next number from the scene, builds a NumberItem from the tool's colour, width and label
 * defaults, and pushes it as one undo step; there is no drag, so nothing is kept between clicks.
 * apply_number_style works without a tool object, on the view's current marker and on the stored
 * settings.
 */
#include "canvas/tools/number_tool.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/edit_commands.h"
#include "canvas/items/number_item.h"
#include "canvas/items/numbering.h"
#include "canvas/tool_cursor.h"
#include "canvas/tools/tool_controller.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"

namespace velqa {

namespace {
const QString kNumberToolTag = QStringLiteral("NumberTool");
}

bool NumberTool::on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx)
{
    if (button != Qt::LeftButton)
        return true;
    const int number = next_number_value(ctx.scene);
    // The width is held between 6 and 72 and then doubled for the item: 4 becomes 6 and gives 12,
    // while 100 becomes 72 and gives 144.
    const double size = clamp_setting_number(ctx.width, 6, 72);
    log_debug(
        {"创建前场景中序号数量: {prev_count}, 将创建序号: {number}", {{"prev_count", number - 1}, {"number", number}}},
        kNumberToolTag);
    auto* marker =
        new NumberItem(number, scene_pos, 2 * size, color_with_opacity(ctx.color, ctx.opacity), number_tool_style(ctx));
    marker->apply_style_state(number_tool_label_defaults(ctx));
    assign_number_order(ctx.scene, marker);
    ctx.undo_stack->push(new AddNumberCommand(ctx.scene, make_item_lease(marker), number, std::nullopt, "Add Number"));
    emit ctx.scene->item_auto_select_requested(marker);
    log_debug({"创建后场景中序号数量: {count_after}", {{"count_after", count_number_items(ctx.scene)}}},
              kNumberToolTag);
    return true;
}

bool apply_number_style(const QString& name, CanvasView* view, CommandUndoStack* undo_stack)
{
    const QString style = normalize_number_style(name);
    bool stored = false;
    auto* marker = view ? dynamic_cast<NumberItem*>(view->current_item()) : nullptr;
    // Picking the style that the marker already has adds no undo step.
    if (marker && marker->style != style && undo_stack)
        undo_stack->push(new NumberStyleCommand(make_item_lease(marker), marker->style, style));
    // Runs whether or not a marker was restyled, so a pick made while a marker is current changes
    // the stored style too.
    ToolController* controller = view ? view->drawing_style() : nullptr;
    if (controller && controller->settings) {
        controller->settings->update_tool_settings("number", {{"style", style}}, true);
        stored = true;
    }
    if (view && view->tool_cursor()->tool_id() == QLatin1String("number"))
        view->tool_cursor()->set_tool("number", true);
    return stored;
}

} // namespace velqa
