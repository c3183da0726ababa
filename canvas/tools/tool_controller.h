#pragma once
// Owns the tools by name, knows the current tool and the drawing style, switches tools and
// tells listeners, and hands the view's pointer events to the current tool.

#include "canvas/tools/tool.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace velqa {

class ToolController : public ToolContext {
  public:
    using Listener = std::function<void(const QString&)>;

    explicit ToolController(ToolContext context);

    void register_tool(std::unique_ptr<Tool> tool);
    void set_current_tool(const QString& tool_id);
    int add_tool_listener(Listener listener);
    void remove_tool_listener(int id);

    Tool* tool(const QString& name) const;
    Tool* current_tool() const { return current_; }
    ToolContext& context() { return *this; }
    const ToolContext& context() const { return *this; }
    // The current tool's id, or "cursor" when there is none.
    QString current_tool_id() const;

    bool on_press(QPointF scene_pos, Qt::MouseButton button);
    void on_move(QPointF scene_pos);
    void on_release(QPointF scene_pos);
    void apply_style(std::optional<QColor> color, std::optional<double> width, std::optional<double> opacity);

  private:
    std::map<QString, std::unique_ptr<Tool>> tools_;
    Tool* current_ = nullptr;
    std::vector<std::pair<int, Listener>> listeners_;
    int next_listener_id_ = 1;
};

} // namespace velqa
