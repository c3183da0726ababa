/*
 * Filters the handle's mouse events and turns a left-button press, move and release into moves of
 * the whole row.
 */
#include "toolbar/toolbar_drag.h"

#include "toolbar/toolbar_context.h"
#include "toolbar/toolbar_handles.h"

#include <QMouseEvent>
#include <QWidget>

namespace velqa {

ToolbarDrag::ToolbarDrag(ToolbarContext& context, ToolbarDragHandle* handle, QObject* parent)
    : QObject(parent), context_(context), handle_(handle)
{
    handle_->installEventFilter(this);
}

bool ToolbarDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != handle_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        press(*static_cast<QMouseEvent*>(event));
        // Consumed, so the handle's own handlers never see it; a double click is not caught and
        // still reaches the handle.
        return true;
    case QEvent::MouseMove:
        move(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        release(*static_cast<QMouseEvent*>(event));
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void ToolbarDrag::press(const QMouseEvent& mouse)
{
    if (mouse.button() != Qt::LeftButton)
        return;
    dragging_ = true;
    // Pressed at global (500, 300) with the row at (100, 40), the offset is (400, 260). Moving to
    // (510, 305) gives a target of (110, 45), a step of (10, 5). A child row's parent origin
    // cancels out in the subtraction.
    drag_offset_ = mouse.globalPosition().toPoint() - context_.row.frameGeometry().topLeft();
    handle_->setCursor(Qt::ClosedHandCursor);
}

void ToolbarDrag::move(const QMouseEvent& mouse)
{
    if (!dragging_ || !(mouse.buttons() & Qt::LeftButton))
        return;
    QWidget& row = context_.row;
    const QPoint target = mouse.globalPosition().toPoint() - drag_offset_;
    row.move(row.pos() + (target - row.frameGeometry().topLeft()));
}

void ToolbarDrag::release(const QMouseEvent& mouse)
{
    if (mouse.button() != Qt::LeftButton)
        return;
    // The release that ends a double click follows no press here, so it must not mark the row
    // again.
    if (dragging_)
        context_.frame.set_user_moved(true);
    dragging_ = false;
    handle_->setCursor(Qt::SizeAllCursor);
}

} // namespace velqa
