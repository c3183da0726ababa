/*
 * Lets the user drag an edge of the capture outward and adds the uncovered strip to the stitched
 * image. press(), move() and release() drive the drag, finish_drag() grabs a frame of the larger
 * rectangle for the stitcher, and on_extension_ready() commits the answer. Until that commit the
 * new rectangle lives in candidate_rect_ while context_.capture_rect keeps the old one, which is
 * what cancel() returns to. token_ ties an answer to its drag, and dragging_edge and
 * extension_pending mark the stage reached.
 */
#include "longshot/scroll_edge_extension.h"

#include "longshot/auto_scroller.h"
#include "longshot/incremental_stitcher.h"
#include "longshot/scroll_capture_context.h"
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

ScrollEdgeExtension::ScrollEdgeExtension(ScrollContext& context, ScrollStitchDriver& stitching,
                                         ScrollFrameSource& frames, ScrollGlobalInput& input,
                                         ScrollWindowPlacement& placement, ScrollPreviewCard& preview)
    : context_(context), stitching_(stitching), frames_(frames), input_(input), placement_(placement), preview_(preview)
{
    // Queued, so the answer is handled from the window's event loop and not inside the stitcher's
    // emit.
    QObject::connect(
        context_.stitcher, &IncrementalStitcher::extension_ready, &context_.window,
        [this](quint64 token, bool ok) { on_extension_ready(token, ok); }, Qt::QueuedConnection);
}

int ScrollEdgeExtension::hit_edge(QPoint local) const
{
    // No second drag can begin while an extension waits for its answer.
    if (context_.stitcher == nullptr || context_.modes.extension_pending)
        return 0;
    if (context_.horizontal()) {
        if (context_.can_extend_start && local.x() < kScrollBorder)
            return Qt::LeftEdge;
        if (context_.can_extend_end && local.x() >= context_.window.width() - kScrollBorder)
            return Qt::RightEdge;
        return 0;
    }
    if (context_.can_extend_start && local.y() < kScrollBorder)
        return Qt::TopEdge;
    if (context_.can_extend_end && local.y() >= context_.window.height() - kScrollBorder)
        return Qt::BottomEdge;
    return 0;
}

bool ScrollEdgeExtension::press(QMouseEvent* event)
{
    const int edge = event->button() == Qt::LeftButton ? hit_edge(event->position().toPoint()) : 0;
    if (edge == 0)
        return false;
    drag_edge_ = edge;
    context_.modes.dragging_edge = true;
    input_.update_mouse_capture();
    // Global coordinates, because dragging the top or left edge moves the window and local ones
    // would shift with it.
    press_pos_ = event->globalPosition().toPoint();
    drag_start_rect_ = context_.capture_rect;
    candidate_rect_ = context_.capture_rect;
    // Scrolling, frame watching, queued requests and placement are halted so that they do not work
    // on a rectangle that is still changing.
    context_.scroller->stop_by_user();
    frames_.stop_watch();
    frames_.drop_requests();
    placement_.stop();
    context_.window.setFocus();
    context_.window.grabMouse();
    event->accept();
    return true;
}

bool ScrollEdgeExtension::move(QMouseEvent* event)
{
    if (context_.modes.dragging_edge) {
        update_rect(event->globalPosition().toPoint());
        return true;
    }
    const bool edge = hit_edge(event->position().toPoint()) != 0;
    const bool horizontal = context_.horizontal();
    context_.window.setCursor(!edge ? Qt::ArrowCursor : horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    return false;
}

bool ScrollEdgeExtension::release(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !context_.modes.dragging_edge)
        return false;
    finish_drag(event->globalPosition().toPoint());
    event->accept();
    return true;
}

bool ScrollEdgeExtension::key(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || !context_.busy())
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
        // For a start top of 300 and a desktop top of 0, a delta of -50 gives 250, +40 stays at
        // 300 and -400 stops at 0. The clamp needs the starting rectangle to lie within the
        // desktop.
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
    context_.frame.follow_rect(rect);
}

void ScrollEdgeExtension::finish_drag(QPoint global)
{
    update_rect(global);
    // Dragging gives way to pending before the early exits: both go through cancel(), which does
    // nothing unless context_.busy() and is what restarts the watch stopped in press().
    context_.modes.dragging_edge = false;
    context_.window.releaseMouse();
    context_.modes.extension_pending = true;
    ++token_;
    if (candidate_rect_ == context_.capture_rect) {
        cancel(true);
        return;
    }
    const std::optional<CapturedFrame> frame = frames_.grab(candidate_rect_);
    if (!frame) {
        cancel(true);
        show_failure();
        return;
    }
    context_.stitcher->prepare_extension(frames_.stitch_frame(*frame, candidate_rect_), token_);
}

void ScrollEdgeExtension::on_extension_ready(quint64 token, bool ok)
{
    // With token_ at 3, cancel() raises it to 4 and the next finished drag to 5; a late answer for
    // 3 then finds pending set but is dropped by its token.
    if (context_.stitcher == nullptr || !context_.modes.extension_pending || token != token_)
        return;
    // The commit is given the coming revision, while the context's own moves on only after
    // success, so a failure leaves it unchanged.
    const FrameResult result = ok ? context_.stitcher->commit_extension(token, context_.revision + 1) : FrameResult{};
    if (!result.ok) {
        cancel(true);
        show_failure();
        return;
    }
    ++context_.revision;
    context_.modes.extension_pending = false;
    context_.capture_rect = candidate_rect_;
    context_.frame.follow_rect(context_.capture_rect);
    frames_.renew_watch();
    stitching_.on_frame_done(result);
    frames_.start_watch();
    input_.update_mouse_capture();
}

void ScrollEdgeExtension::cancel(bool restart_watch)
{
    if (!context_.busy())
        return;
    // finish_drag() has already let go of the mouse when a pending extension is cancelled.
    if (QWidget::mouseGrabber() == &context_.window)
        context_.window.releaseMouse();
    if (context_.stitcher != nullptr)
        context_.stitcher->discard_extension(token_);
    ++token_;
    context_.modes.dragging_edge = false;
    context_.modes.extension_pending = false;
    context_.frame.follow_rect(context_.capture_rect);
    if (restart_watch && context_.stitcher != nullptr)
        frames_.start_watch();
    input_.update_mouse_capture();
}

void ScrollEdgeExtension::show_failure() const
{
    preview_.show_hint(tr("Couldn't extend. Keep the page still.", "ScrollCaptureWindow"));
}

} // namespace velqa
