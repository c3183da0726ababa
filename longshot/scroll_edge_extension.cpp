#include "longshot/scroll_edge_extension.h"

#include "longshot/auto_scroller.h"
#include "longshot/incremental_stitcher.h"
#include "longshot/scroll_capture_context.h"
#include "longshot/scroll_capture_parts.h"
#include "longshot/scroll_frame_source.h"
#include "longshot/scroll_global_input.h"
#include "longshot/scroll_preview_card.h"
#include "longshot/scroll_stitch_driver.h"
#include "longshot/scroll_window_placement.h"
#include "ui/i18n.h"
#include "ui/widget_helpers.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace velqa {

ScrollEdgeExtension::ScrollEdgeExtension(ScrollParts& parts) : parts_(parts) {}

int ScrollEdgeExtension::hit_edge(QPoint local) const
{
    const ScrollContext& context = parts_.context;
    if (context.stitcher == nullptr || context.modes.extension_pending)
        return 0;
    if (context.horizontal()) {
        if (context.can_extend_start && local.x() < kScrollBorder)
            return Qt::LeftEdge;
        if (context.can_extend_end && local.x() >= context.window.width() - kScrollBorder)
            return Qt::RightEdge;
        return 0;
    }
    if (context.can_extend_start && local.y() < kScrollBorder)
        return Qt::TopEdge;
    if (context.can_extend_end && local.y() >= context.window.height() - kScrollBorder)
        return Qt::BottomEdge;
    return 0;
}

bool ScrollEdgeExtension::press(QMouseEvent* event)
{
    const int edge = event->button() == Qt::LeftButton ? hit_edge(event->position().toPoint()) : 0;
    if (edge == 0)
        return false;
    ScrollContext& context = parts_.context;
    drag_edge_ = edge;
    context.modes.dragging_edge = true;
    parts_.input->update_mouse_capture();
    press_pos_ = event->globalPosition().toPoint();
    drag_start_rect_ = context.capture_rect;
    candidate_rect_ = context.capture_rect;
    context.scroller->stop_by_user();
    parts_.frames->stop_watch();
    parts_.frames->drop_requests();
    parts_.placement->stop();
    context.window.setFocus();
    context.window.grabMouse();
    event->accept();
    return true;
}

bool ScrollEdgeExtension::move(QMouseEvent* event)
{
    if (parts_.context.modes.dragging_edge) {
        update_rect(event->globalPosition().toPoint());
        return true;
    }
    const bool edge = hit_edge(event->position().toPoint()) != 0;
    const bool horizontal = parts_.context.horizontal();
    parts_.context.window.setCursor(!edge ? Qt::ArrowCursor : horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    return false;
}

bool ScrollEdgeExtension::release(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !parts_.context.modes.dragging_edge)
        return false;
    finish_drag(event->globalPosition().toPoint());
    event->accept();
    return true;
}

bool ScrollEdgeExtension::key(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || !parts_.context.busy())
        return false;
    cancel(true);
    event->accept();
    return true;
}

// The dragged edge only moves outward from where the drag began, and never off the desktop.
void ScrollEdgeExtension::update_rect(QPoint global)
{
    const QRect desktop = virtual_desktop_geometry();
    const QRect start = drag_start_rect_;
    const QPoint delta = global - press_pos_;
    QRect rect = start;
    switch (drag_edge_) {
    case Qt::TopEdge:
        rect.setTop(std::clamp(start.top() + delta.y(), desktop.top(), start.top()));
        break;
    case Qt::BottomEdge:
        rect.setBottom(std::clamp(start.bottom() + delta.y(), start.bottom(), desktop.bottom()));
        break;
    case Qt::LeftEdge:
        rect.setLeft(std::clamp(start.left() + delta.x(), desktop.left(), start.left()));
        break;
    case Qt::RightEdge:
        rect.setRight(std::clamp(start.right() + delta.x(), start.right(), desktop.right()));
        break;
    default:
        break;
    }
    candidate_rect_ = rect;
    parts_.context.frame.follow_rect(rect);
}

void ScrollEdgeExtension::finish_drag(QPoint global)
{
    ScrollContext& context = parts_.context;
    update_rect(global);
    context.modes.dragging_edge = false;
    context.window.releaseMouse();
    context.modes.extension_pending = true;
    ++token_;
    if (candidate_rect_ == context.capture_rect) {
        cancel(true);
        return;
    }
    const std::optional<CapturedFrame> frame = parts_.frames->grab(candidate_rect_);
    if (!frame) {
        cancel(true);
        show_failure();
        return;
    }
    context.stitcher->prepare_extension(parts_.frames->stitch_frame(*frame, candidate_rect_), token_);
}

void ScrollEdgeExtension::on_extension_ready(quint64 token, bool ok)
{
    ScrollContext& context = parts_.context;
    if (context.stitcher == nullptr || !context.modes.extension_pending || token != token_)
        return;
    const FrameResult result = ok ? context.stitcher->commit_extension(token, context.revision + 1) : FrameResult{};
    if (!result.ok) {
        cancel(true);
        show_failure();
        return;
    }
    ++context.revision;
    context.modes.extension_pending = false;
    context.capture_rect = candidate_rect_;
    context.frame.follow_rect(context.capture_rect);
    parts_.frames->renew_watch();
    parts_.stitching->on_frame_done(result);
    parts_.frames->start_watch();
    parts_.input->update_mouse_capture();
}

void ScrollEdgeExtension::cancel(bool restart_watch)
{
    ScrollContext& context = parts_.context;
    if (!context.busy())
        return;
    if (QWidget::mouseGrabber() == &context.window)
        context.window.releaseMouse();
    if (context.stitcher != nullptr)
        context.stitcher->discard_extension(token_);
    ++token_;
    context.modes.dragging_edge = false;
    context.modes.extension_pending = false;
    context.frame.follow_rect(context.capture_rect);
    if (restart_watch && context.stitcher != nullptr)
        parts_.frames->start_watch();
    parts_.input->update_mouse_capture();
}

void ScrollEdgeExtension::show_failure() const
{
    parts_.preview->show_hint(tr("Couldn't extend. Keep the page still.", "ScrollCaptureWindow"));
}

} // namespace velqa
