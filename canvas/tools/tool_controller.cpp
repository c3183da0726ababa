/*
 * Keeps one current tool and passes itself to it as the ToolContext, so all tools read and write
 * the same colour, width and opacity. Pointer events go straight to the current tool and are
 * dropped when there is none. A switch runs in a fixed order: the old tool is deactivated, the new
 * one activated, then the listeners are told.
 */
#include "canvas/tools/tool_controller.h"

#include "core/logger.h"

#include <exception>

namespace velqa {

namespace {
const QString kToolControllerTag = QStringLiteral("ToolController");
}

ToolController::ToolController(ToolContext context) : ToolContext(std::move(context))
{
    log_debug({"初始化"}, kToolControllerTag);
}

void ToolController::register_tool(std::unique_ptr<Tool> tool)
{
    const QString id = tool->name();
    auto it = tools_.find(id);
    // Storing the new tool destroys the old one of that name, so a current pointer to it must be
    // dropped first or it would dangle. The replaced tool is not deactivated.
    if (it != tools_.end() && it->second.get() == current_)
        current_ = nullptr;
    tools_[id] = std::move(tool);
}

Tool* ToolController::tool(const QString& name) const
{
    const auto it = tools_.find(name);
    return it == tools_.end() ? nullptr : it->second.get();
}

QString ToolController::current_tool_id() const
{
    return current_ ? current_->name() : QStringLiteral("cursor");
}

void ToolController::set_current_tool(const QString& tool_id)
{
    Tool* next = tool(tool_id);
    if (!next) {
        log_warning({"工具不存在: {tool_id}", {{"tool_id", tool_id}}}, kToolControllerTag);
        return;
    }
    // The old tool must save before the new one loads, since both use this one context; the other
    // way round would store the new tool's style under the old name. Choosing the current tool
    // again also runs both steps.
    if (current_) {
        current_->deactivate(*this);
        current_ = nullptr;
    }
    next->activate(*this);
    current_ = next;
    // Listeners are called from a copy, so one may add or remove listeners during the round; such
    // changes count from the next switch.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) {
        try {
            if (!listener)
                throw std::bad_function_call();
            listener(tool_id);
        } catch (const std::exception& e) {
            log_error({"工具切换回调错误: {e}", {{"e", QString::fromUtf8(e.what())}}}, kToolControllerTag);
        }
    }
}

int ToolController::add_tool_listener(Listener listener)
{
    const int id = next_listener_id_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void ToolController::remove_tool_listener(int id)
{
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

bool ToolController::on_press(QPointF scene_pos, Qt::MouseButton button)
{
    return current_ ? current_->on_press(scene_pos, button, *this) : false;
}

void ToolController::on_move(QPointF scene_pos)
{
    if (current_)
        current_->on_move(scene_pos, *this);
}

void ToolController::on_release(QPointF scene_pos)
{
    if (current_)
        current_->on_release(scene_pos, *this);
}

void ToolController::apply_style(std::optional<QColor> color, std::optional<double> width,
                                 std::optional<double> opacity)
{
    if (color)
        this->color = *color;
    // The limits belong to the current tool, so without one the width is taken as given.
    if (width)
        this->width = current_ ? clamp_setting_number(*width, current_->min_size(), current_->max_size()) : *width;
    if (opacity)
        this->opacity = *opacity;
    if (current_ && settings)
        current_->save_settings(*this);
}

} // namespace velqa
