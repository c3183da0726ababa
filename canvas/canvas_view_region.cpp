// The region phase of a canvas view: dragging out the capture region or taking the smart
// selection candidate under the pointer, and the crosshair of the mask overlay.
#include "canvas/canvas_host.h"
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/mask_overlay_widget.h"
#include "canvas/selection_model.h"
#include "canvas/smart_selection_animator.h"
#include "core/logger.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

// Keeps the capture region in the scene's SelectionModel while it is hovered, dragged and
// confirmed. Hovering asks for the candidate rectangle under the pointer and passes it to the
// animator; a press takes the candidate without animation, and a long enough move replaces it with
// a free rectangle until release confirms the result. Candidates run from small to large, and
// candidate_index_ picks one of them. Apart from that, viewport events keep a drawn crosshair in
// step with the real cursor while a mask overlay is attached.
const QString kViewRegionTag = QStringLiteral("SmartSelect");

QRectF to_rectf(const IntRect& r)
{
    return QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

IntRect intersect(const IntRect& a, const IntRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

} // namespace

// The candidate is set on the press itself, so a click that never becomes a drag leaves it in
// place for release to confirm.
void RegionDrag::press(QPointF p)
{
    dragging = true;
    moved = false;
    start = p;
    SelectionModel* model = view->scene_->selection_model();
    model->set_drawn(true);
    model->begin_drag();
    if (view->smart_selection_enabled_)
        view->show_selection_candidate(view->smart_selection_rect_at(p), false);
}

void RegionDrag::move(QPointF p)
{
    if (CanvasHost* host = view->host()) {
        if (MagnifierOverlay* magnifier = host->magnifier())
            magnifier->follow(p);
    }
    if (!moved) {
        // moved stays true once the threshold is passed, so a drag brought back near its start
        // still shrinks the rectangle.
        if ((p - start).manhattanLength() <= 10)
            return;
        moved = true;
    }
    // Floors to whole pixels and includes both end pixels, hence the + 1: from (10.7, 20.2) to
    // (30.1, 5.9) gives x 10, y 5, width 21, height 16. A bare cast would round -0.5 to 0 instead
    // of -1.
    const int x0 = static_cast<int>(std::floor(start.x()));
    const int y0 = static_cast<int>(std::floor(start.y()));
    const int x1 = static_cast<int>(std::floor(p.x()));
    const int y1 = static_cast<int>(std::floor(p.y()));
    view->scene_->selection_model()->set_rect(
        QRectF(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1));
}

void RegionDrag::release()
{
    dragging = false;
    view->scene_->selection_model()->end_drag();
    view->scene_->confirm_selection();
}

void CanvasView::set_window_enumerator(TopLevelWindowList::Enumerator enumerator)
{
    window_enumerator_ = std::move(enumerator);
}

void CanvasView::configure_smart_selection(const QString& requested)
{
    const QStringList modes = {"off", "window", "element"};
    // An unknown mode counts as "off". Either way the candidate state starts afresh, so an index
    // from an earlier mode is not carried over.
    const QString mode = modes.contains(requested) ? requested : QStringLiteral("off");
    smart_selection_enabled_ = mode != QLatin1String("off");
    element_mode_ = mode == QLatin1String("element");
    candidate_index_ = 0;
    has_last_candidate_ = false;
    has_last_cursor_pos_ = false;
    if (!smart_selection_enabled_) {
        log_debug({"已禁用"}, kViewRegionTag);
        animator_->stop();
        if (window_list_)
            window_list_->clear();
        return;
    }
    if (!window_list_)
        window_list_ = std::make_unique<TopLevelWindowList>(window_enumerator_);
    window_list_->refresh();
    log_debug({"已启用，找到 {window_count} 个窗口", {{"window_count", int(window_list_->entries().size())}}},
              kViewRegionTag);
    if (element_mode_) {
        last_cursor_pos_ = QCursor::pos();
        has_last_cursor_pos_ = true;
    }
}

// Keeps the list in order of growing area. A rectangle smaller than the last is dropped, so the
// source must list inner elements before outer ones; one whose four edges each lie within 2 pixels
// of the last is dropped too, as {1, 1, 101, 102} is after {0, 0, 100, 100}.
void CanvasView::push_candidate_rect(std::vector<IntRect>& list, const IntRect& r)
{
    if (list.empty()) {
        list.push_back(r);
        return;
    }
    const IntRect& last = list.back();
    const qint64 area = qint64(r.width()) * r.height();
    const qint64 last_area = qint64(last.width()) * last.height();
    const bool near_duplicate = std::abs(r.left - last.left) < 3 && std::abs(r.top - last.top) < 3 &&
                                std::abs(r.right - last.right) < 3 && std::abs(r.bottom - last.bottom) < 3;
    if (area < last_area || near_duplicate)
        return;
    list.push_back(r);
}

// Goes outwards from the elements to the window and then the monitor clipped to bounds. With no
// window at the point, the monitor is the only candidate.
std::vector<IntRect> CanvasView::smart_selection_candidates(int x, int y, const IntRect& bounds) const
{
    std::vector<IntRect> list;
    if (!window_list_)
        return list;
    if (const std::optional<WindowEntry> window = window_list_->window_at(x, y)) {
        if (element_mode_ && element_source_) {
            for (const IntRect& element : element_source_(window->handle, x, y))
                push_candidate_rect(list, element);
        }
        push_candidate_rect(list, window->rect);
    }
    push_candidate_rect(list, intersect(window_list_->monitor_rect_at(x, y), bounds));
    return list;
}

QRectF CanvasView::smart_selection_rect_at(QPointF p)
{
    if (!smart_selection_enabled_ || !window_list_ || !scene_)
        return {};
    const QRectF area = scene_->scene_rect();
    const IntRect bounds{int(area.left()), int(area.top()), int(area.left() + area.width()),
                         int(area.top() + area.height())};
    const std::vector<IntRect> candidates = smart_selection_candidates(int(p.x()), int(p.y()), bounds);
    if (candidates.empty())
        return {};
    // The first candidate stands for what is under the pointer. While it stays the same the chosen
    // index survives; when it changes the index returns to 0. The later clamp handles a shorter
    // list: index 3 with two candidates becomes 1.
    const IntRect& first = candidates.front();
    if (!has_last_candidate_)
        has_last_candidate_ = true;
    else if (!(first == last_candidate_))
        candidate_index_ = 0;
    last_candidate_ = first;
    candidate_index_ = std::min(candidate_index_, int(candidates.size()) - 1);
    return to_rectf(candidates[candidate_index_]).intersected(area);
}

void CanvasView::hover_region(QPointF p)
{
    if (CanvasHost* window = host()) {
        if (MagnifierOverlay* magnifier = window->magnifier())
            magnifier->follow(p);
    }
    // While this position is still remembered the candidate appears at once; the first move away
    // from it lets later ones animate.
    if (has_last_cursor_pos_ && QPoint(int(p.x()), int(p.y())) != last_cursor_pos_)
        has_last_cursor_pos_ = false;
    SelectionModel* model = scene_->selection_model();
    if (smart_selection_enabled_) {
        const QRectF rect = smart_selection_rect_at(p);
        if (rect.width() > 0 && rect.height() > 0) {
            model->set_drawn(true);
            // Hovering over a candidate marks the model as dragging, which is why the path without
            // a candidate ends that drag below.
            model->begin_drag();
            if (has_last_cursor_pos_ || !animate_smart_selection)
                animator_->jump_to(rect);
            else
                animator_->animate_to(model->rect(), rect);
            return;
        }
    }
    animator_->stop();
    if (model->is_dragging())
        model->end_drag();
}

void CanvasView::show_selection_candidate(const QRectF& rect, bool animate)
{
    if (animate && animate_smart_selection && scene_)
        animator_->animate_to(scene_->selection_model()->rect(), rect);
    else
        animator_->jump_to(rect);
}

bool CanvasView::probe_element_at_cursor()
{
    // Without an element finder there is nothing to wait for.
    return true;
}

void CanvasView::attach_mask_overlay(bool enable, CrosshairSurface* overlay)
{
    // The crosshair is cleared on the old overlay before the pointer is replaced, or it would stay
    // painted there.
    if (mask_attached_ && mask_overlay_)
        mask_overlay_->set_crosshair_pos(std::nullopt);
    mask_overlay_ = overlay;
    const bool attached = enable && overlay;
    if (attached != mask_attached_) {
        mask_attached_ = attached;
        if (attached && scene_)
            selection_confirmed_connection_ =
                connect(scene_, &CanvasScene::selectionConfirmed, this, &CanvasView::sync_mask_crosshair);
        else
            disconnect(selection_confirmed_connection_);
    }
    const bool was_hidden = cursor_hidden_;
    cursor_hidden_ = false;
    pointer_inside_ = viewport()->underMouse();
    pointer_pos_ = QCursor::pos();
    // The cross has to return before the sync: a blank cursor with cursor_hidden_ already false
    // matches none of its branches and would stay blank.
    if (was_hidden)
        set_view_cursor(Qt::CrossCursor);
    sync_mask_crosshair();
}

void CanvasView::sync_mask_crosshair()
{
    // setCursor below sends a CursorChange event that leads back here through viewportEvent;
    // crosshair_busy_ stops that recursion.
    if (!mask_attached_ || crosshair_busy_ || !mask_overlay_)
        return;
    crosshair_busy_ = true;
    const Qt::CursorShape shape = viewport()->cursor().shape();
    const bool confirmed = selection_confirmed();
    // A cross before confirmation is swapped for a blank cursor and drawn by the overlay instead.
    // Another visible shape means the cursor was changed meanwhile, so it is kept. A blank cursor
    // is turned back into a cross only if it was hidden here and the region is now confirmed.
    if (shape == Qt::CrossCursor && !confirmed) {
        cursor_hidden_ = true;
        viewport()->setCursor(Qt::BlankCursor);
    } else if (shape != Qt::BlankCursor) {
        cursor_hidden_ = false;
    } else if (cursor_hidden_ && confirmed) {
        cursor_hidden_ = false;
        viewport()->setCursor(Qt::CrossCursor);
    }
    if (cursor_hidden_ && pointer_inside_)
        mask_overlay_->set_crosshair_pos(mask_overlay_->mapFromGlobal(pointer_pos_));
    else
        mask_overlay_->set_crosshair_pos(std::nullopt);
    crosshair_busy_ = false;
}

// Only watches the events: each still goes on to QGraphicsView, after the crosshair has been
// updated.
bool CanvasView::viewportEvent(QEvent* event)
{
    if (mask_attached_) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
            pointer_inside_ = true;
            pointer_pos_ = QPoint(int(std::round(global.x())), int(std::round(global.y())));
            sync_mask_crosshair();
            break;
        }
        case QEvent::CursorChange:
            sync_mask_crosshair();
            break;
        case QEvent::Enter:
            pointer_inside_ = true;
            pointer_pos_ = QCursor::pos();
            sync_mask_crosshair();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            pointer_inside_ = false;
            sync_mask_crosshair();
            break;
        default:
            break;
        }
    }
    return QGraphicsView::viewportEvent(event);
}

} // namespace velqa
