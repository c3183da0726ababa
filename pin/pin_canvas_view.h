#pragma once
// The view of a pin's canvas, and the host its canvas asks: the pin's menu on a right click, and
// none of the editor's magnifier, double-click actions or finishing. A child of the pin window.
// GUI thread.

#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"

namespace velqa {

class PinFrame;

class PinCanvasView : public CanvasView, public CanvasHost {
  public:
    // A child of the pin's window; a right click asks the frame for the menu.
    PinCanvasView(QWidget& window, PinFrame& frame, CanvasScene* scene, bool cross_tool_selection);

    MagnifierOverlay* magnifier() override { return nullptr; }
    bool handles_right_click() const override { return true; }
    void handle_right_click(QMouseEvent* event) override;
    std::optional<bool> has_double_click_action(QMouseEvent*) override { return std::nullopt; }
    bool handles_double_click() const override { return false; }
    bool handle_double_click(QMouseEvent*) override { return false; }
    bool has_default_finish() const override { return false; }
    void finish_default(QMouseEvent*) override {}
    // The pin's window, as the window that hosts the canvas.
    QWidget* host_widget() override;
    // The pin's toolbar places itself.
    void update_toolbar_position() override {}

  private:
    QWidget& window_;
    PinFrame& frame_;
};

} // namespace velqa
