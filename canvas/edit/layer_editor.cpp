/*
 * Keeps a list of handles for one selected item, in scene coordinates, and answers in viewport
 * pixels which of them a point hits. set_item() stores the target and builds the list; an item may
 * supply its own handles, and otherwise a box of eight comes from its anchor points. The list is a
 * snapshot, so it has to be rebuilt after the item changes before hit_test() or the bounds can be
 * right. Pixel positions come from view_transform, which counts as identity while unset. Changes
 * of hover and moving state go out through the changed callback.
 */
#include "canvas/edit/layer_editor.h"

#include "canvas/edit/handle_overlay_widget.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

// The linear scale of a transform: a zoom of 2 in both directions has determinant 4 and gives 2.
// The absolute value makes a mirrored transform count the same.
double root_det(const QTransform& t)
{
    return std::sqrt(std::abs(t.determinant()));
}

bool positive(const QRectF& r)
{
    return r.width() > 0 && r.height() > 0;
}

EditHandle make_handle(int id, int kind, QPointF pos, const QCursor& cursor, int size, int margin, QPointF offset = {})
{
    return EditHandle{id, kind, pos, cursor, size, margin, offset};
}

} // namespace

std::optional<QRectF> item_rect(const QGraphicsItem* item)
{
    if (const CanvasItem* canvas = canvas_item(item))
        return canvas->own_rect();
    // Qt's own shapes (frames and helpers that are no annotation items) have a rectangle too.
    if (const auto* rect = dynamic_cast<const QGraphicsRectItem*>(item))
        return rect->rect();
    if (const auto* ellipse = dynamic_cast<const QGraphicsEllipseItem*>(item))
        return ellipse->rect();
    return std::nullopt;
}

void set_item_rect(QGraphicsItem* item, const QRectF& rect)
{
    if (CanvasItem* canvas = canvas_item(item))
        canvas->set_own_rect(rect);
    if (item)
        item->update();
}

AnchorPoints rect_anchor_points(const QRectF& r)
{
    const QPointF c = r.center();
    // This fills AnchorPoints by position, so the order must match its fields: corners clockwise
    // from the top left, then edge middles clockwise from the top.
    return {r.topLeft(),      r.topRight(),       r.bottomRight(),     r.bottomLeft(),
            {c.x(), r.top()}, {r.right(), c.y()}, {c.x(), r.bottom()}, {r.left(), c.y()}};
}

std::optional<AnchorPoints> item_anchor_points(const QGraphicsItem* item)
{
    if (!item)
        return std::nullopt;
    QRectF r;
    // A rectangle without area, such as that of a flat shape, falls back to the bounding
    // rectangle. Only when that has no area either are there no points.
    if (const std::optional<QRectF> own = item_rect(item); own && positive(*own))
        r = *own;
    else if (positive(item->boundingRect()))
        r = item->boundingRect();
    else
        return std::nullopt;
    AnchorPoints p = rect_anchor_points(r);
    // Each point is mapped by itself, so on a rotated item the points sit on its turned corners
    // and not on the upright box round it.
    for (QPointF* point : {&p.tl, &p.tr, &p.br, &p.bl, &p.t, &p.r, &p.b, &p.l})
        *point = item->mapToScene(*point);
    return p;
}

QRectF button_box(const QRectF& rect, const std::vector<std::pair<int, int>>& cells, double scale)
{
    // near_max and far_max are the highest index counted from each side, or -1 while no button
    // uses that side. Index -1 is the first far cell, so -3 gives a far index of 2.
    const auto extent = [&](auto index, double along) {
        int near_max = -1;
        int far_max = -1;
        for (const auto& cell : cells) {
            const int i = index(cell);
            if (i >= 0)
                near_max = std::max(near_max, i);
            else
                far_max = std::max(far_max, -1 - i);
        }
        // Buttons from both sides share the length, so it grows with their number: columns 0, 1
        // and -1 give near_max 1, far_max 0 and n = 2, hence at least 36 * scale. With one side in
        // use the floor is 20 * scale.
        if (near_max >= 0 && far_max >= 0) {
            const int n = near_max + far_max + 1;
            return std::max(std::max(20, 18 * n) * scale, along);
        }
        return std::max(20 * scale, along);
    };
    const double w = extent([](const auto& c) { return c.first; }, rect.width());
    const double h = extent([](const auto& c) { return c.second; }, rect.height());
    QRectF box(0, 0, w, h);
    // The box grows evenly about the centre of rect: a width of 10 that must become 36 gains 13 on
    // each side.
    box.moveCenter(rect.center());
    return box;
}

QPointF grid_cell_anchor(const QRectF& box, std::pair<int, int> cell)
{
    return {cell.first < 0 ? box.right() : box.left(), cell.second < 0 ? box.bottom() : box.top()};
}

// Moves only the edges that the handle kind names. A drag across the opposite edge gives a
// negative size: ResizeLeft by 30 on a width of 20 leaves -10. Callers therefore normalise the
// result.
QRectF resized_rect(QRectF r, int kind, QPointF d)
{
    const double dx = d.x();
    const double dy = d.y();
    switch (kind) {
    case ResizeTopLeft:
        r.adjust(dx, dy, 0, 0);
        break;
    case ResizeTopRight:
        r.adjust(0, dy, dx, 0);
        break;
    case ResizeBottomRight:
        r.adjust(0, 0, dx, dy);
        break;
    case ResizeBottomLeft:
        r.adjust(dx, 0, 0, dy);
        break;
    case ResizeTop:
        r.adjust(0, dy, 0, 0);
        break;
    case ResizeRight:
        r.adjust(0, 0, dx, 0);
        break;
    case ResizeBottom:
        r.adjust(0, 0, 0, dy);
        break;
    case ResizeLeft:
        r.adjust(dx, 0, 0, 0);
        break;
    default:
        break;
    }
    return r;
}

LayerEditor::LayerEditor()
{
    (void)rotate_cursor(); // loaded before the first handle needs it
}

QTransform LayerEditor::transform() const
{
    return view_transform ? view_transform() : QTransform();
}

void LayerEditor::notify() const
{
    if (changed)
        changed();
}

// Returns whether there is something to edit. A number item stays the target even with no handles,
// while another item without handles clears the editor. Hover and drag state are left alone on
// success, so the same item can be set again after a change just to rebuild its handles.
bool LayerEditor::set_item(QGraphicsItem* item)
{
    if (!item) {
        clear();
        return false;
    }
    target_ = item;
    const CanvasItem* canvas = canvas_item(item);
    number_mode_ = canvas && canvas->category() == ItemCategory::number;
    handles_ = build_handles(item);
    if (handles_.empty() && !number_mode_) {
        clear();
        return false;
    }
    return true;
}

void LayerEditor::clear()
{
    target_.reset();
    handles_.clear();
    number_mode_ = false;
    // Listeners hear of it only when a hover is lost, and by then the target and handles are
    // already gone. moving_ is not touched here; callers end it with set_moving(false).
    if (hovered_) {
        hovered_.reset();
        notify();
    }
    active_.reset();
    press_pos_.reset();
    before_state_.reset();
    reset_start();
}

void LayerEditor::reset_start()
{
    start_scene_rect_.reset();
    start_rect_.reset();
    start_pos_.reset();
    start_transform_.reset();
    start_rotation_.reset();
    start_origin_.reset();
    item_drag_.reset();
    drag_target_.reset();
}

// Compares with the item the drag began on, so the drag object is never applied to a target set
// later.
ItemHandleDrag* LayerEditor::item_drag(const QGraphicsItem* item) const
{
    return item && drag_target_.get() == item ? item_drag_.get() : nullptr;
}

void LayerEditor::refresh()
{
    if (QGraphicsItem* item = target_.get())
        handles_ = build_handles(item);
}

std::vector<EditHandle> LayerEditor::build_handles(QGraphicsItem* item) const
{
    if (!item)
        return {};
    const CanvasItem* canvas = canvas_item(item);
    if (canvas) {
        const HandleMetrics metrics{handle_scale(), item_handle_scale(item), transform()};
        // An item that returns a list gets exactly that list, even an empty one. Only nullopt
        // leads on to the common box.
        if (std::optional<std::vector<EditHandle>> own = canvas->edit_handles(metrics))
            return *own;
    }
    const std::optional<QRectF> scene_rect = item_scene_rect(item);
    if (scene_rect && positive(*scene_rect))
        return box_handles(item);
    return {};
}

std::vector<EditHandle> LayerEditor::box_handles(QGraphicsItem* item) const
{
    const AnchorPoints a =
        item_anchor_points(item).value_or(rect_anchor_points(item_scene_rect(item).value_or(QRectF())));
    // Rotate takes the top left corner, so the common box has no ResizeTopLeft. The ids must
    // differ within the list, because hovering tells handles apart by id alone.
    std::vector<EditHandle> list{
        make_handle(0, Rotate, a.tl, rotate_cursor(), 14, 8),
        make_handle(1, ResizeTopRight, a.tr, Qt::SizeBDiagCursor, 10, 8),
        make_handle(2, ResizeBottomRight, a.br, Qt::SizeFDiagCursor, 10, 8),
        make_handle(3, ResizeBottomLeft, a.bl, Qt::SizeBDiagCursor, 10, 8),
        make_handle(4, ResizeTop, a.t, Qt::SizeVerCursor, 10, 8),
        make_handle(5, ResizeRight, a.r, Qt::SizeHorCursor, 10, 8),
        make_handle(6, ResizeBottom, a.b, Qt::SizeVerCursor, 10, 8),
        make_handle(7, ResizeLeft, a.l, Qt::SizeHorCursor, 10, 8),
    };
    if (const CanvasItem* canvas = canvas_item(item))
        canvas->add_box_handles(list, {handle_scale(), item_handle_scale(item), transform()});
    return list;
}

// Scene units per viewport pixel: 0.5 at zoom 2. A collapsed view transform gives 1 instead of a
// division by almost zero.
double LayerEditor::handle_scale() const
{
    const double root = root_det(transform());
    return root > 1e-9 ? 1.0 / root : 1.0;
}

// The same for the item's own units: an item scaled by 2 in a view at zoom 2 gets 0.25.
double LayerEditor::item_handle_scale(const QGraphicsItem* item) const
{
    const double scale = handle_scale();
    if (!item)
        return scale;
    const double root = root_det(item->sceneTransform());
    return root > 1e-9 ? scale / root : scale;
}

QPointF LayerEditor::handle_view_pos(const EditHandle& handle) const
{
    // The offset is added after the mapping; added before, it would grow with the zoom.
    return transform().map(handle.pos) + handle.offset;
}

QRectF LayerEditor::handles_bounds()
{
    // The bounds must follow an item that has moved since the last build. refresh() leaves the old
    // list in place when the target is gone, hence the test before the list is read.
    refresh();
    if (!target_)
        return {};
    QRectF bounds;
    for (const EditHandle& handle : handles_) {
        QRectF square(0, 0, handle.size, handle.size);
        square.moveCenter(handle_view_pos(handle));
        bounds = bounds.isNull() ? square : bounds.united(square);
    }
    return bounds;
}

// Works in two passes. The first takes bare squares only, so a press right on a handle is not lost
// to the margin of an earlier neighbour. The second adds the margins: size 10 with margin 8
// catches a square of 26 pixels. There a handle that is no arrow wins at once, even over an arrow
// found before it, and among arrows the nearest centre wins.
std::optional<EditHandle> LayerEditor::hit_test(QPointF scene_pos) const
{
    const QPointF p = transform().map(scene_pos);
    const auto square = [&](const EditHandle& handle, double grow) {
        QRectF r(0, 0, handle.size + 2 * grow, handle.size + 2 * grow);
        r.moveCenter(handle_view_pos(handle));
        return r;
    };
    const auto contains = [](const QRectF& r, QPointF q) {
        return q.x() >= r.left() && q.x() <= r.right() && q.y() >= r.top() && q.y() <= r.bottom();
    };
    for (const EditHandle& handle : handles_) {
        if (!is_arrow_handle(handle.kind) && contains(square(handle, 0), p))
            return handle;
    }
    std::optional<EditHandle> nearest;
    double nearest_distance = 0;
    for (const EditHandle& handle : handles_) {
        if (!contains(square(handle, handle.hit_margin), p))
            continue;
        if (!is_arrow_handle(handle.kind))
            return handle;
        const double distance = QLineF(handle_view_pos(handle), p).length();
        if (!nearest || distance < nearest_distance) {
            nearest = handle;
            nearest_distance = distance;
        }
    }
    return nearest;
}

void LayerEditor::set_hover_handle(const std::optional<EditHandle>& handle)
{
    const bool differs = handle.has_value() != hovered_.has_value() || (handle && handle->id != hovered_->id);
    // Stored even when the id is the same, so that the kept copy has the current position.
    hovered_ = handle;
    if (differs)
        notify();
}

bool LayerEditor::update_hover(QPointF scene_pos)
{
    const std::optional<EditHandle> hit = hit_test(scene_pos);
    // Must be worked out before set_hover_handle() overwrites hovered_, after which the two would
    // match.
    const bool differs = hit.has_value() != hovered_.has_value() || (hit && hit->id != hovered_->id);
    set_hover_handle(hit);
    return differs;
}

QCursor LayerEditor::cursor_at(QPointF scene_pos) const
{
    const std::optional<EditHandle> hit = hit_test(scene_pos);
    return hit ? hit->cursor : QCursor(Qt::ArrowCursor);
}

void LayerEditor::set_moving(bool moving)
{
    if (moving == moving_)
        return;
    moving_ = moving;
    notify();
}

std::optional<QRectF> LayerEditor::item_scene_rect(const QGraphicsItem* item)
{
    if (!item)
        return std::nullopt;
    if (const CanvasItem* canvas = canvas_item(item)) {
        if (std::optional<QRectF> frame = canvas->frame_scene_rect())
            return frame;
    }
    return item->sceneBoundingRect();
}

} // namespace velqa
