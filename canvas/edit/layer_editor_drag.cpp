// The drags and buttons of the layer editor, and the geometry snapshot that drags and moves
// compare to make one undo step.
#include "canvas/edit/layer_editor.h"

#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/edit_commands.h"
#include "canvas/items/arrow_item.h"
#include "canvas/items/mosaic_item.h"
#include "canvas/items/number_item.h"
#include "canvas/items/numbering.h"
#include "canvas/items/rect_item.h"
#include "canvas/items/stroke_item.h"
#include "canvas/items/text_item.h"

#include <QGraphicsScene>

#include <cmath>

namespace velqa {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

void push_or_run(QObject* undo_stack, QUndoCommand* command)
{
    if (auto* stack = dynamic_cast<CommandUndoStack*>(undo_stack)) {
        stack->push(command);
        return;
    }
    command->redo();
    delete command;
}

TrackedItem* tracked(QGraphicsItem* item)
{
    return dynamic_cast<TrackedItem*>(item);
}

} // namespace

std::optional<QVariantMap> LayerEditor::capture_state(QGraphicsItem* item) const
{
    if (!item)
        item = target_.get();
    if (!item)
        return std::nullopt;
    QVariantMap state;
    if (const std::optional<QRectF> rect = item_rect(item))
        state.insert("rect", *rect);
    state.insert("pos", item->pos());
    if (const auto* text = dynamic_cast<const TextItem*>(item))
        state.insert("font_point_size", text->font().pointSizeF());
    state.insert("transform", item->transform());
    state.insert("rotation", item->rotation());
    state.insert("transformOriginPoint", item->transformOriginPoint());
    state.insert("control", QVariant());
    if (const auto* arrow = dynamic_cast<const ArrowItem*>(item)) {
        state.insert("start", arrow->start);
        state.insert("end", arrow->end);
        state.insert("control", arrow->effective_control());
        state.insert("control_modified", arrow->control_modified);
        QVariantList bends;
        if (arrow->bend_points)
            bends = {arrow->bend_points->first, arrow->bend_points->second};
        state.insert("bend_points", bends);
    }
    if (const auto* shape = dynamic_cast<const RectItem*>(item))
        state.insert("corner_radius", shape->corner_radius);
    if (const auto* marker = dynamic_cast<const NumberItem*>(item)) {
        state.insert("number", std::max(marker->number, 1));
        const QVariantMap style = marker->style_state();
        for (auto it = style.constBegin(); it != style.constEnd(); ++it)
            state.insert(it.key(), it.value());
    }
    return state;
}

void LayerEditor::begin_drag(const EditHandle& handle, QPointF scene_pos)
{
    QGraphicsItem* item = target_.get();
    if (!item)
        return;
    active_ = handle;
    press_pos_ = scene_pos;
    before_state_ = capture_state(item);
    start_scene_rect_ = item_scene_rect(item);
    start_pos_ = item->pos();
    start_transform_ = item->transform();
    start_rect_ = item_rect(item);
    if (const auto* text = dynamic_cast<const TextItem*>(item))
        start_font_size_ = text->font().pointSizeF();
    start_rotation_ = item->rotation();
    start_origin_.reset();
    if (handle.kind == Rotate && start_scene_rect_) {
        start_origin_ = item->mapFromScene(start_scene_rect_->center());
        item->setTransformOriginPoint(*start_origin_);
    }
    if (const auto* arrow = dynamic_cast<const ArrowItem*>(item)) {
        arrow_start_ = arrow->start;
        arrow_end_ = arrow->end;
        arrow_start_scene_ = item->mapToScene(arrow->start);
        arrow_end_scene_ = item->mapToScene(arrow->end);
        arrow_control_ = arrow->control;
        arrow_control_scene_ = item->mapToScene(arrow->effective_control());
        arrow_control_modified_ = arrow->control_modified;
        arrow_bends_ = arrow->bend_points;
        const auto [first, second] = arrow->current_bend_points();
        arrow_bend_scene_ = std::make_pair(item->mapToScene(first), item->mapToScene(second));
    }
    if (const auto* shape = dynamic_cast<const RectItem*>(item))
        start_corner_radius_ = shape->corner_radius;
    if (const auto* marker = dynamic_cast<const NumberItem*>(item); marker && marker->arrow_tip)
        start_pointer_scene_ = item->mapToScene(*marker->arrow_tip);
}

void LayerEditor::restore_start(QGraphicsItem* item)
{
    if (start_transform_)
        item->setTransform(*start_transform_);
    if (start_pos_)
        item->setPos(*start_pos_);
    if (start_rect_)
        set_item_rect(item, *start_rect_);
    if (auto* text = dynamic_cast<TextItem*>(item); text && start_font_size_)
        text->set_font_point_size(*start_font_size_);
    if (auto* arrow = dynamic_cast<ArrowItem*>(item); arrow && arrow_start_ && arrow_end_) {
        arrow->start = *arrow_start_;
        arrow->end = *arrow_end_;
        if (arrow_control_)
            arrow->control = *arrow_control_;
        arrow->control_modified = arrow_control_modified_;
        if (arrow_bends_)
            arrow->bend_points = *arrow_bends_;
        arrow->update_geometry();
    }
    if (auto* shape = dynamic_cast<RectItem*>(item); shape && start_corner_radius_)
        shape->set_corner_radius(*start_corner_radius_);
}

void LayerEditor::drag_to(QPointF scene_pos, bool keep_aspect)
{
    QGraphicsItem* item = target_.get();
    if (!active_ || !press_pos_ || !item)
        return;
    const QPointF d = scene_pos - *press_pos_;
    restore_start(item);
    apply_drag(item, d, keep_aspect);
    item->update();
    handles_ = build_handles(item);
}

void LayerEditor::apply_drag(QGraphicsItem* item, QPointF d, bool keep_aspect)
{
    const int kind = active_->kind;
    const QPointF press = *press_pos_;
    if (kind == Rotate) {
        if (!start_scene_rect_)
            return;
        const QPointF c = start_scene_rect_->center();
        if (std::abs(press.x() - c.x()) < 1e-4 && std::abs(press.y() - c.y()) < 1e-4)
            return;
        const double angle = (std::atan2(press.y() + d.y() - c.y(), press.x() + d.x() - c.x()) -
                              std::atan2(press.y() - c.y(), press.x() - c.x())) *
                             kDegreesPerRadian;
        item->setRotation(start_rotation_.value_or(item->rotation()) + angle);
        if (start_origin_)
            item->setTransformOriginPoint(*start_origin_);
        return;
    }
    if (kind == TextScale) {
        auto* text = dynamic_cast<TextItem*>(item);
        if (!text || !start_font_size_ || !start_scene_rect_ || start_scene_rect_->width() <= 0 ||
            start_scene_rect_->height() <= 0)
            return;
        const double w = start_scene_rect_->width();
        const double h = start_scene_rect_->height();
        const double ratio = (w * (w + d.x()) + h * (h + d.y())) / (w * w + h * h);
        text->set_font_point_size((ratio > 0 ? ratio : 0.01) * *start_font_size_);
        return;
    }
    if (kind == CornerRadius) {
        auto* shape = dynamic_cast<RectItem*>(item);
        if (!shape)
            return;
        const QRectF r = shape->rect();
        const double half = std::min(r.width(), r.height()) / 2;
        if (r.width() <= 0 || r.height() <= 0 || half <= 0)
            return;
        const QPointF q = item->mapFromScene(press + d);
        double s = 0;
        switch (active_->id) {
        case 10:
            s = (q.x() - r.x()) + (q.y() - r.y());
            break;
        case 11:
            s = (r.right() - q.x()) + (q.y() - r.y());
            break;
        case 12:
            s = (r.right() - q.x()) + (r.bottom() - q.y());
            break;
        case 13:
            s = (q.x() - r.x()) + (r.bottom() - q.y());
            break;
        default:
            return;
        }
        shape->set_corner_radius(std::clamp(s / 2, 0.0, half));
        return;
    }
    if (kind == PointerTip) {
        auto* marker = dynamic_cast<NumberItem*>(item);
        if (marker && start_pointer_scene_)
            marker->set_arrow_tip(item->mapFromScene(*start_pointer_scene_ + d));
        return;
    }
    auto* mosaic = dynamic_cast<MosaicItem*>(item);
    if (dynamic_cast<StrokeItem*>(item) || (mosaic && !mosaic->rect_mode())) {
        scale_by_transform(item, d, keep_aspect);
        return;
    }
    if (auto* arrow = dynamic_cast<ArrowItem*>(item); arrow && is_arrow_handle(kind)) {
        const auto moved = [&](const std::optional<QPointF>& scene, const std::optional<QPointF>& local) {
            return scene ? item->mapFromScene(*scene + d) : local.value_or(QPointF()) + d;
        };
        if (kind == ArrowStart)
            arrow->set_endpoints(moved(arrow_start_scene_, arrow_start_), arrow_end_.value_or(arrow->end));
        else if (kind == ArrowEnd)
            arrow->set_endpoints(arrow_start_.value_or(arrow->start), moved(arrow_end_scene_, arrow_end_));
        else if (kind == ArrowControl)
            arrow->set_control(moved(arrow_control_scene_, arrow_control_));
        else if (kind == ArrowBend && arrow_bend_scene_) {
            const int index = active_->id - 103;
            const QPointF from = index == 0 ? arrow_bend_scene_->first : arrow_bend_scene_->second;
            arrow->set_bend_point(index, item->mapFromScene(from + d));
        }
        return;
    }
    if (item_rect(item) && start_rect_) {
        const QPointF local_d = item->mapFromScene(press + d) - item->mapFromScene(press);
        set_item_rect(item, resized_rect(*start_rect_, kind, local_d).normalized());
    }
}

void LayerEditor::scale_by_transform(QGraphicsItem* item, QPointF d, bool keep_aspect)
{
    if (!start_scene_rect_ || start_scene_rect_->width() <= 0 || start_scene_rect_->height() <= 0)
        return;
    const QRectF start = *start_scene_rect_;
    const QRectF r = resized_rect(start, active_->kind, d).normalized();
    if (r.width() == 0 || r.height() == 0)
        return;
    double sx = r.width() / start.width();
    double sy = r.height() / start.height();
    if (keep_aspect)
        sx = sy = std::min(sx, sy);
    const QPointF c0 = item->mapFromScene(start.center());
    const QPointF c1 = item->mapFromScene(r.center());
    QTransform t;
    t.translate(-c0.x(), -c0.y());
    t *= QTransform::fromScale(sx, sy);
    t *= QTransform::fromTranslate(c1.x(), c1.y());
    item->setTransform(t * start_transform_.value_or(QTransform()));
}

std::pair<std::optional<QVariantMap>, std::optional<QVariantMap>> LayerEditor::end_drag(QObject* undo_stack)
{
    QGraphicsItem* item = target_.get();
    if (!item)
        return {};
    if (auto* marker = dynamic_cast<NumberItem*>(item);
        marker && active_ && active_->kind == PointerTip && marker->pointer_path().isEmpty())
        marker->set_arrow_tip(std::nullopt);
    std::optional<QVariantMap> before = before_state_;
    std::optional<QVariantMap> after = capture_state(item);
    active_.reset();
    press_pos_.reset();
    before_state_.reset();
    reset_start();
    auto* stack = dynamic_cast<CommandUndoStack*>(undo_stack);
    if (stack && before && after && *before != *after && tracked(item))
        stack->push(new EditItemCommand(make_item_lease(tracked(item)), *before, *after, QStringLiteral("Edit Item")));
    if (auto* mosaic = dynamic_cast<MosaicItem*>(item))
        mosaic->ensure_fill_started();
    return {before, after};
}

bool LayerEditor::step_number(const EditHandle& handle, QObject* undo_stack)
{
    auto* marker = dynamic_cast<NumberItem*>(target_.get());
    if (!number_mode_ || !marker || !marker->scene() || !is_number_step(handle))
        return false;
    const int n = marker->number;
    const int stepped = std::max(1, handle.kind == NumberIncrement ? n + 1 : n - 1);
    if (stepped == n)
        return true;
    const std::optional<QVariantMap> before = capture_state(marker);
    if (!before)
        return false;
    const int next = next_number_value(marker->scene());
    const int next_after = next_number_after_edit(marker->scene(), marker, n, stepped, next);
    QVariantMap after = *before;
    after.insert("number", stepped);
    push_or_run(undo_stack, new NumberEditCommand(ItemReference{make_item_lease(marker)}, *before, after, next,
                                                  next_after, QStringLiteral("Edit Number")));
    return true;
}

bool LayerEditor::toggle_number_pointer(const EditHandle& handle, QObject* undo_stack)
{
    auto* marker = dynamic_cast<NumberItem*>(target_.get());
    if (!number_mode_ || !marker || !is_pointer_button(handle))
        return false;
    if (handle.kind == LabelEdit) {
        marker->edit_label();
        return true;
    }
    const QVariantMap before = marker->style_state();
    marker->toggle_pointer();
    const QVariantMap after = marker->style_state();
    auto* stack = dynamic_cast<CommandUndoStack*>(undo_stack);
    if (stack && before != after)
        stack->push(
            new EditItemCommand(make_item_lease(marker), before, after, QStringLiteral("Toggle Number Pointer")));
    return true;
}

} // namespace velqa
