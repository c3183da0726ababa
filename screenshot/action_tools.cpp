#include "screenshot/action_tools.h"

#include "canvas/canvas_scene.h"
#include "canvas/items/numbering.h"
#include "canvas/selection_model.h"
#include "canvas/tools/tool_controller.h"
#include "core/logger.h"
#include "screenshot/action_host.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/image_delivery.h"
#include "ui/ui_scale_manager.h"

#include <QGraphicsItem>

namespace velqa {

namespace {

const QString CURSOR_TOOL = QStringLiteral("cursor");

int round_even(double value)
{
    return static_cast<int>(round_half_even(value));
}

} // namespace

ActionTools::ActionTools(CanvasScene* scene, ToolSettingsManager* settings, QWidget* window)
    : scene_(scene), settings_(settings), window_(window), export_(scene)
{
}

void ActionTools::switch_to_cursor_tool()
{
    if (ToolController* controller = scene_->tool_controller()) {
        QString tool = controller->current_tool_id();
        if (tool.isEmpty())
            tool = CURSOR_TOOL;
        if (tool != CURSOR_TOOL) {
            log_debug({"从 {tool_id} 切换到 cursor", {{"tool_id", tool}}}, "Action");
            controller->set_current_tool(CURSOR_TOOL);
        }
    }
    // A text still being typed is committed before the render.
    emit scene_->editing_cleanup_requested();
}

QRectF ActionTools::selection_rect() const
{
    return scene_->selection_model()->rect();
}

void ActionTools::remember_region(const QRectF& r)
{
    if (!(r.width() > 0) || !(r.height() > 0))
        return;
    set_last_capture_region(QRect(round_even(r.x()), round_even(r.y()), round_even(r.width()), round_even(r.height())));
}

bool ActionTools::has_visible_annotations(const QRectF& rect) const
{
    for (QGraphicsItem* item : scene_->drawing_items_in(rect))
        if (item->isVisible())
            return true;
    return false;
}

void ActionTools::close_window()
{
    if (!window_)
        return;
    if (auto* host = dynamic_cast<ActionHost*>(window_.data()))
        host->close_session();
    else
        window_->close();
}

void ActionTools::handle_copy()
{
    copy_and_close(true);
}

void ActionTools::copy_and_close(bool close)
{
    switch_to_cursor_tool();
    const QRectF rect = selection_rect();
    remember_region(rect);
    const QImage image = export_.render_selection(rect);
    if (window_ && close)
        window_->hide();
    deliver_capture(image, settings_, true, QStringLiteral("capture"));
    log_debug("已交给后台复制到剪贴板", "Action");
    if (close)
        close_window();
}

void ActionTools::handle_pin(bool close)
{
    switch_to_cursor_tool();
    const QRectF rect = selection_rect();
    remember_region(rect);
    const QPoint position(round_even(rect.x()), round_even(rect.y()));
    // The pin takes the plain capture and copies the annotations as items, so they stay editable.
    const PinHandOver pin{export_.render_background(rect), position, scene_->drawing_items_in(rect),
                          next_number_value(scene_)};
    if (!hand_over_pin(pin))
        log_warning("钉图不可用，仅复制到剪贴板", "PinAction");
    log_debug({"位置: ({pos_x}, {pos_y})", {{"pos_x", position.x()}, {"pos_y", position.y()}}}, "PinAction");
    if (window_ && close)
        window_->hide();
    deliver_capture(export_.render_selection(rect), settings_, true, QStringLiteral("pin"));
    log_debug("已交给后台复制到剪贴板", "PinAction");
    if (close)
        close_window();
}

bool ActionTools::run_action(const QString& name)
{
    if (name == QLatin1String("close")) {
        close_window();
        return true;
    }
    const SelectionModel* model = scene_->selection_model();
    const QRectF rect = model->rect();
    if (!model->is_confirmed() || !(rect.width() > 0) || !(rect.height() > 0))
        return false;
    if (name == QLatin1String("copy")) {
        copy_and_close(true);
        return true;
    }
    if (name == QLatin1String("pin")) {
        handle_pin(true);
        return true;
    }
    return false;
}

} // namespace velqa
