// The drags and buttons of the layer editor, and the geometry snapshot that drags and moves
// compare to make one undo step.
#include "canvas/edit/layer_editor.h"

#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/edit_commands.h"
#include "canvas/items/number_item.h"
#include "canvas/items/numbering.h"

#include <QGraphicsScene>

#include <cmath>

namespace velqa {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// push() runs the command's redo() and takes ownership. Without a stack the command is run once
// and deleted here, so the change still happens but cannot be undone.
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

// Takes the snapshot that is compared before and after an edit; a null item stands for the target.
// The "control" key is present even when empty, and save_state() comes last so that the item can
// add to or replace what was stored.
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
    state.insert("transform", item->transform());
    state.insert("rotation", item->rotation());
    state.insert("transformOriginPoint", item->transformOriginPoint());
    state.insert("control", QVariant());
    if (const CanvasItem* canvas = canvas_item(item))
        canvas->save_state(state);
    return state;
}

void LayerEditor::begin_drag(const EditHandle& handle, QPointF scene_pos)
{
    QGraphicsItem* item = target_.get();
    if (!item)
        return;
    active_ = handle;
    press_pos_ = scene_pos;
    // Must come before the origin point is moved below, so that undo brings back the old origin as
    // well.
    before_state_ = capture_state(item);
    start_scene_rect_ = item_scene_rect(item);
    start_pos_ = item->pos();
    start_transform_ = item->transform();
    start_rect_ = item_rect(item);
    start_rotation_ = item->rotation();
    start_origin_.reset();
    if (handle.kind == Rotate && start_scene_rect_) {
        // The item turns about the centre of its scene rectangle, but Qt wants the origin in item
        // coordinates.
        start_origin_ = item->mapFromScene(start_scene_rect_->center());
        item->setTransformOriginPoint(*start_origin_);
    }
    CanvasItem* canvas = canvas_item(item);
    // Null here means that the item has no drag of its own and the editor's common rules do the
    // work.
    item_drag_ = canvas ? canvas->begin_handle_drag(handle) : nullptr;
    drag_target_ = item;
}

// Puts the press geometry back before each step, so that steps do not add up and the scene
// mappings in apply_drag() are those of the press. The rotation is left out because apply_drag()
// sets it as an absolute value from start_rotation_.
void LayerEditor::restore_start(QGraphicsItem* item)
{
    if (start_transform_)
        item->setTransform(*start_transform_);
    if (start_pos_)
        item->setPos(*start_pos_);
    if (start_rect_)
        set_item_rect(item, *start_rect_);
    if (ItemHandleDrag* own = item_drag(item))
        own->restore();
}

void LayerEditor::drag_to(QPointF scene_pos, bool keep_aspect)
{
    QGraphicsItem* item = target_.get();
    if (!active_ || !press_pos_ || !item)
        return;
    // The distance is measured from the press, not from the last move: a press at x = 100 followed
    // by moves to 110 and 130 gives 10 and then 30, each applied to the start geometry.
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
        // A press on the centre itself has no direction to measure an angle from, so such a drag
        // turns nothing.
        const QPointF c = start_scene_rect_->center();
        if (std::abs(press.x() - c.x()) < 1e-4 && std::abs(press.y() - c.y()) < 1e-4)
            return;
        // The angle between press and pointer as seen from the centre. With the centre at (0, 0),
        // a press at (-10, -10) is -135 degrees and a pointer at (10, -10) is -45, so the item
        // turns by +90, clockwise on screen.
        const double angle = (std::atan2(press.y() + d.y() - c.y(), press.x() + d.x() - c.x()) -
                              std::atan2(press.y() - c.y(), press.x() - c.x())) *
                             kDegreesPerRadian;
        item->setRotation(start_rotation_.value_or(item->rotation()) + angle);
        if (start_origin_)
            item->setTransformOriginPoint(*start_origin_);
        return;
    }
    // The item's own drag is asked first; when apply() returns false the common rules below take
    // over.
    if (ItemHandleDrag* own = item_drag(item); own && own->apply({*active_, press, d, start_scene_rect_}))
        return;
    // Handles that only their own kind of item has.
    if (kind == TextScale || kind == CornerRadius || kind == PointerTip)
        return;
    const CanvasItem* canvas = canvas_item(item);
    if (canvas && canvas->resizes_by_transform()) {
        scale_by_transform(item, d, keep_aspect);
        return;
    }
    if (item_rect(item) && start_rect_) {
        // Mapping two points and subtracting cancels the item's position and leaves only the
        // direction. On an item rotated by 90 degrees, a scene move of (0, 10) becomes (10, 0) in
        // its own coordinates.
        const QPointF local_d = item->mapFromScene(press + d) - item->mapFromScene(press);
        set_item_rect(item, resized_rect(*start_rect_, kind, local_d).normalized());
    }
}

void LayerEditor::scale_by_transform(QGraphicsItem* item, QPointF d, bool keep_aspect)
{
    if (!start_scene_rect_ || start_scene_rect_->width() <= 0 || start_scene_rect_->height() <= 0)
        return;
    const QRectF start = *start_scene_rect_;
    // Normalising keeps both factors positive, so dragging across the opposite edge does not
    // mirror the item.
    const QRectF r = resized_rect(start, active_->kind, d).normalized();
    // A zero factor would make a transform that cannot be inverted, so this step leaves the item
    // in its start geometry.
    if (r.width() == 0 || r.height() == 0)
        return;
    double sx = r.width() / start.width();
    double sy = r.height() / start.height();
    // The smaller factor wins: 100 x 50 pulled to 150 x 100 gives 1.5 and 2, so both become 1.5.
    if (keep_aspect)
        sx = sy = std::min(sx, sy);
    const QPointF c0 = item->mapFromScene(start.center());
    const QPointF c1 = item->mapFromScene(r.center());
    QTransform t;
    // Moves the old centre to the origin, scales there and moves on to the new centre, all in item
    // coordinates. Qt applies the left factor first, so the start transform follows last.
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
    // Must run before the second snapshot, so that what finish() changes belongs to the same undo
    // step.
    if (ItemHandleDrag* own = item_drag(item); own && active_)
        own->finish(*active_);
    std::optional<QVariantMap> before = before_state_;
    std::optional<QVariantMap> after = capture_state(item);
    // The drag state is dropped before the push, because the push moves the undo index and can
    // bring set_item() back into this editor. The equality test keeps a press without effect off
    // the stack.
    active_.reset();
    press_pos_.reset();
    before_state_.reset();
    reset_start();
    auto* stack = dynamic_cast<CommandUndoStack*>(undo_stack);
    if (stack && before && after && *before != *after && tracked(item))
        stack->push(new EditItemCommand(make_item_lease(tracked(item)), *before, *after, QStringLiteral("Edit Item")));
    if (CanvasItem* canvas = canvas_item(item))
        canvas->edit_committed();
    return {before, after};
}

// Returns true when the button has been dealt with, even without a change: at 1 a step down gives
// max(1, 0) = 1, which makes no command.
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
    // Both counter values are worked out while the marker still has its old number. Nothing is
    // changed here; the number is set when the command runs.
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
    // The toggle happens live and is recorded afterwards, the reverse of step_number(), so without
    // a stack it still takes effect.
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
