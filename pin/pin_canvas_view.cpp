/*
 * Passes a right click on the canvas to the pin's frame, at its screen position, and names the
 * pin's window as the canvas's host widget.
 */
#include "pin/pin_canvas_view.h"

#include "pin/pin_context.h"

#include <QMouseEvent>

namespace velqa {

PinCanvasView::PinCanvasView(QWidget& window, PinFrame& frame, CanvasScene* scene, bool cross_tool_selection)
    : CanvasView(scene, &window, false, cross_tool_selection), window_(window), frame_(frame)
{
}

void PinCanvasView::handle_right_click(QMouseEvent* event)
{
    frame_.show_context_menu(event->globalPosition().toPoint());
}

QWidget* PinCanvasView::host_widget()
{
    return &window_;
}

} // namespace velqa
