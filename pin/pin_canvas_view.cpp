#include "pin/pin_canvas_view.h"

#include "pin/pin_context.h"

#include <QMouseEvent>

namespace velqa {

PinCanvasView::PinCanvasView(const PinContext& context, CanvasScene* scene, bool cross_tool_selection)
    : CanvasView(scene, &context.window, false, cross_tool_selection), context_(context)
{
}

void PinCanvasView::handle_right_click(QMouseEvent* event)
{
    context_.frame.show_context_menu(event->globalPosition().toPoint());
}

QWidget* PinCanvasView::host_widget()
{
    return &context_.window;
}

} // namespace velqa
