/*
 * Turns hovering, presses, moves and releases into selecting, moving and reshaping one item, and
 * records finished moves as undo commands. state_ goes from idle to selected_state, on to
 * moving_state, dragging_handle or holding_button, and back on release. The layer editor must hold
 * the same item as selected_, so selecting, clearing and undo update both. Presses on the item
 * only track a move and compare snapshots at its end, while handle drags are carried out by the
 * layer editor. Listeners learn of changes through the signals and the editor's changed callback.
 */
#include "canvas/edit/smart_edit_controller.h"

#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/edit_commands.h"
#include "canvas/commands/item_commands.h"
#include "canvas/edit/layer_editor.h"
#include "canvas/items/number_item.h"
#include "canvas/items/number_label.h"
#include "canvas/items/rect_item.h"
#include "canvas/items/text_item.h"
#include "canvas/tools/tool.h"
#include "canvas/tools/tool_controller.h"
#include "settings/tool_settings_manager.h"

#include <QGraphicsScene>
#include <QLineF>
#include <QSet>

#include <cmath>
#include <utility>

namespace velqa {

namespace {

// The text panel's operations reach only a selected text.
TextItem* as_text(QGraphicsItem* item)
{
    return dynamic_cast<TextItem*>(item);
}

} // namespace

bool is_editable_kind(const QGraphicsItem* item)
{
    const CanvasItem* canvas = canvas_item(item);
    return canvas && canvas->smart_editable();
}

ItemCategory item_category(const QGraphicsItem* item)
{
    const CanvasItem* canvas = canvas_item(item);
    return canvas ? canvas->category() : ItemCategory::none;
}

std::optional<QString> tool_for_item(const QGraphicsItem* item)
{
    const CanvasItem* canvas = canvas_item(item);
    return canvas ? canvas->tool_id() : std::nullopt;
}

SmartEditController::SmartEditController(CanvasScene* scene)
    : scene_(scene), layer_editor_(std::make_unique<LayerEditor>())
{
    // Pushing a command moves the index as well, so the handler also runs after the controller's
    // own edits.
    if (scene_)
        undo_connection_ =
            connect(scene_->undo_stack(), &QUndoStack::indexChanged, this, [this] { on_undo_index_changed(); });
}

SmartEditController::~SmartEditController()
{
    teardown();
}

// The connection is cut first, so that no undo signal reaches a half cleared controller. With
// scene_ null, undo_stack() and current_tool() return null from then on. The destructor runs this
// again, which does no harm once the editor is gone.
void SmartEditController::teardown()
{
    disconnect(undo_connection_);
    hovered_.reset();
    selected_.reset();
    pressed_button_.reset();
    before_state_.reset();
    if (layer_editor_) {
        layer_editor_->clear();
        layer_editor_.reset();
    }
    scene_ = nullptr;
}

CommandUndoStack* SmartEditController::undo_stack() const
{
    return scene_ ? scene_->undo_stack() : nullptr;
}

void SmartEditController::run_changed() const
{
    if (layer_editor_ && layer_editor_->changed)
        layer_editor_->changed();
}

// Drops the selection even when the id is unchanged. Passing true lets the next press draw with
// the new tool, and a pending draw_next_press_ from the old tool is cancelled.
void SmartEditController::set_current_tool(const QString& id)
{
    current_tool_ = id;
    draw_next_press_ = false;
    if (selected_)
        clear_selection(true);
}

// The rules are tried in order and the first that applies decides. Ctrl with cross-tool selection
// picks an item of any category but none. Next come items that only their own tool may pick, then
// strokes, which need Ctrl, then tools limited to their own boxes. Last, a tool picks the category
// it edits; with the cursor or no tool, that last rule picks nothing.
bool SmartEditController::can_pick(QGraphicsItem* item, Qt::KeyboardModifiers keys) const
{
    const ItemCategory category = item_category(item);
    const bool ctrl = keys & Qt::ControlModifier;
    if (cross_tool_selection && ctrl && category != ItemCategory::none)
        return true;
    const CanvasItem* canvas = canvas_item(item);
    if (canvas && canvas->picked_by_own_tool_only())
        return canvas->tool_id() == current_tool_;
    if (category == ItemCategory::stroke)
        return ctrl;
    const Tool* tool = current_tool();
    if (tool && tool->picks_own_boxes_only() && category == ItemCategory::box)
        return canvas && canvas->tool_id() == current_tool_;
    if (!current_tool_.isEmpty() && current_tool_ != QLatin1String("cursor"))
        return category != ItemCategory::none && tool && tool->edits_category() == category;
    return false;
}

const Tool* SmartEditController::current_tool() const
{
    ToolController* tools = scene_ ? scene_->tool_controller() : nullptr;
    return tools ? tools->tool(current_tool_) : nullptr;
}

// An item that is already selected stays editable whatever the tool or the keys; others are judged
// by the stored modifiers, not by those of an event.
bool SmartEditController::can_edit_item(QGraphicsItem* item) const
{
    if (!item)
        return false;
    return item == selected_.get() || can_pick(item, modifiers);
}

std::optional<QVariantMap> SmartEditController::capture_state(QGraphicsItem* item) const
{
    if (!item || !layer_editor_)
        return std::nullopt;
    return layer_editor_->capture_state(item);
}

// Callers use this to keep the values of an item from another tool out of the saved tool settings.
// An item without a tool, or cross-tool selection being off, counts as no difference.
bool SmartEditController::tool_differs() const
{
    if (!cross_tool_selection || !selected_)
        return false;
    const std::optional<QString> tool = tool_for_item(selected_.get());
    return tool && *tool != current_tool_;
}

// Lists the editable items under a point, frontmost first. Several hits can lead to the same top
// level item, so the set keeps only its first and highest place.
QList<QGraphicsItem*> SmartEditController::candidates_at(QPointF pos) const
{
    QList<QGraphicsItem*> list;
    if (!scene_)
        return list;
    QSet<QGraphicsItem*> seen;
    for (QGraphicsItem* hit : scene_->items(pos, Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
        QGraphicsItem* item = top_level_item(hit);
        if (!is_editable_kind(item) || seen.contains(item))
            continue;
        seen.insert(item);
        list.append(item);
    }
    return list;
}

void SmartEditController::set_hovered(QGraphicsItem* item)
{
    if (hovered_.get() == item)
        return;
    hovered_ = item;
    emit hover_changed(item);
}

bool SmartEditController::update_hover(QPointF pos)
{
    const QList<QGraphicsItem*> candidates = candidates_at(pos);
    // Only the frontmost candidate can be hovered, whereas press_on_item() goes on to those below
    // it.
    QGraphicsItem* first = candidates.isEmpty() ? nullptr : candidates.first();
    if (first && (first == selected_.get() || can_pick(first, modifiers))) {
        set_hovered(first);
        return true;
    }
    if (hovered_)
        set_hovered(nullptr);
    else
        hovered_.reset();
    return false;
}

// Returns true when the press took hold of an item; false leaves the press to the caller. The
// press position is stored either way, so that track_press_move() can measure from it.
bool SmartEditController::press_on_item(QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers keys)
{
    if (button != Qt::LeftButton)
        return false;
    drop_departed_selection();
    picked_below_top = false;
    press_pos_ = pos;
    pressed_ = true;
    moving_ = false;
    // Reads and clears the flag in one go, so exactly one press passes over the items.
    if (std::exchange(draw_next_press_, false))
        return false;
    const QList<QGraphicsItem*> candidates = candidates_at(pos);
    if (candidates.isEmpty()) {
        // Passing false sets skip_next_draw, so that a click meant to deselect does not start a
        // shape too.
        if (selected_)
            clear_selection(false);
        return false;
    }
    for (int i = 0; i < candidates.size(); ++i) {
        QGraphicsItem* item = candidates[i];
        // The selected item is kept without asking can_pick(), but a pickable item in front of it
        // still comes first. With an unpickable item on top and the selected one below, i is 1 and
        // picked_below_top becomes true.
        if (item == selected_.get()) {
            picked_below_top = i > 0;
            before_state_ = capture_state(item);
            return true;
        }
        if (!can_pick(item, keys))
            continue;
        // The switch is requested before the item is selected, because set_current_tool() clears
        // the selection; in the other order the new selection could be lost at once.
        const std::optional<QString> tool = tool_for_item(item);
        if (cross_tool_selection && (keys & Qt::ControlModifier) && tool && *tool != current_tool_)
            emit tool_switch_requested(*tool);
        if (item != selected_.get())
            select_item(item, false);
        picked_below_top = i > 0;
        before_state_ = capture_state(item);
        return true;
    }
    // There are items here but none may be picked: unlike on an empty spot, the selection stays.
    return false;
}

// A press becomes a move only once the pointer is further than drag_threshold from where it went
// down, so a shaky click moves nothing. It returns false in every case, because this method only
// keeps the state and does not move the item.
bool SmartEditController::track_press_move(QPointF pos)
{
    if (pressed_ && !moving_ && QLineF(press_pos_, pos).length() > drag_threshold) {
        moving_ = true;
        if (selected_) {
            state_ = moving_state;
            if (!before_state_)
                before_state_ = capture_state(selected_.get());
            if (layer_editor_)
                layer_editor_->set_moving(true);
        }
    }
    if (moving_ && selected_ && !before_state_)
        before_state_ = capture_state(selected_.get());
    return false;
}

bool SmartEditController::release_on_item(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return false;
    if (moving_) {
        moving_ = false;
        // A press can count as moving with nothing selected; state_ tells whether there is an item
        // move to record.
        if (state_ == moving_state) {
            commit_move();
            state_ = selected_state;
            if (layer_editor_)
                layer_editor_->set_moving(false);
        }
    }
    pressed_ = false;
    if (state_ != moving_state)
        before_state_.reset();
    return false;
}

// Compares the snapshot from the press with one taken now and records a command only when they
// differ. The snapshot is dropped in either case, so the same move cannot be recorded twice.
void SmartEditController::commit_move()
{
    QGraphicsItem* item = selected_.get();
    if (layer_editor_ && item && before_state_) {
        const std::optional<QVariantMap> after = capture_state(item);
        if (after && !after->isEmpty() && *after != *before_state_) {
            CanvasItem* canvas = canvas_item(item);
            if (CommandUndoStack* stack = undo_stack(); stack && canvas)
                stack->push(
                    new EditItemCommand(make_item_lease(canvas), *before_state_, *after, QStringLiteral("Edit Item")));
            if (canvas)
                canvas->edit_committed();
            // The handles were laid out for the old place, and without an undo stack no index
            // change would rebuild them.
            layer_editor_->set_item(item);
            run_changed();
        }
    }
    before_state_.reset();
}

// Ends a move without a mouse release. With commit false no undo command is recorded, but the item
// is not put back here either.
void SmartEditController::finish_item_move(bool commit)
{
    if (commit && moving_ && selected_)
        commit_move();
    moving_ = false;
    pressed_ = false;
    before_state_.reset();
    picked_below_top = false;
    if (state_ == moving_state)
        state_ = selected_state;
    if (layer_editor_)
        layer_editor_->set_moving(false);
}

void SmartEditController::drop_departed_selection()
{
    // An item can leave its scene without an undo step (an emptied new text vanishes); its
    // handles must not keep taking presses where it was.
    if (QGraphicsItem* item = selected_.get(); item && !item->scene())
        clear_selection(true);
}

// Returns true when a handle took the press, so that it does not also reach the items below.
// Buttons act at once on the press; the other handles begin a drag that ends in
// release_on_handle().
bool SmartEditController::press_on_handle(QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers keys)
{
    drop_departed_selection();
    if (button != Qt::LeftButton || !selected_ || !layer_editor_)
        return false;
    const std::optional<EditHandle> hit = layer_editor_->hit_test(pos);
    if (!hit)
        return false;
    if (is_number_step(hit) || is_pointer_button(hit)) {
        layer_editor_->set_hover_handle(hit);
        const bool done = is_number_step(hit) ? layer_editor_->step_number(*hit, undo_stack())
                                              : layer_editor_->toggle_number_pointer(*hit, undo_stack());
        // The press is used up even when the button did nothing, but only a button that worked is
        // held until the release.
        if (done) {
            pressed_button_ = hit;
            state_ = holding_button;
            if (scene_)
                scene_->update();
            run_changed();
        }
        return true;
    }
    if (is_delete_button(hit)) {
        layer_editor_->set_hover_handle(hit);
        // This clears the selection and with it the editor's handles; hit is a copy and does not
        // depend on them.
        delete_current_item(hit->kind == DeleteRenumber);
        if (scene_)
            scene_->update();
        run_changed();
        return true;
    }
    state_ = dragging_handle;
    layer_editor_->begin_drag(*hit, pos);
    // Shift is read once, at the press, so pressing or letting go of it during the drag does not
    // change the aspect rule.
    shift_at_handle_press_ = keys & Qt::ShiftModifier;
    return true;
}

bool SmartEditController::move_on_handle(QPointF pos)
{
    if (!layer_editor_)
        return false;
    if (state_ == holding_button) {
        // While a button is held it stays the hovered one, wherever the pointer goes.
        layer_editor_->set_hover_handle(pressed_button_);
        return true;
    }
    if (state_ != dragging_handle)
        return false;
    QGraphicsItem* item = selected_.get();
    const std::optional<QRectF> before = LayerEditor::item_scene_rect(item);
    layer_editor_->drag_to(pos, shift_at_handle_press_);
    const std::optional<QRectF> after = LayerEditor::item_scene_rect(item);
    if (scene_) {
        // The union covers both the place the item has left and the one it now takes, so no trace
        // of the old position remains. If either is unknown, the whole scene is repainted.
        if (before && after)
            scene_->update(before->united(*after));
        else
            scene_->update();
    }
    run_changed();
    return true;
}

bool SmartEditController::release_on_handle(QPointF pos, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || !layer_editor_)
        return false;
    if (state_ == holding_button) {
        pressed_button_.reset();
        state_ = selected_state;
        layer_editor_->update_hover(pos);
        run_changed();
        return true;
    }
    if (state_ != dragging_handle)
        return false;
    // Must be read before end_drag(), which resets the active handle.
    const bool corner = layer_editor_->active() && layer_editor_->active()->kind == CornerRadius;
    layer_editor_->end_drag(undo_stack());
    state_ = selected_state;
    shift_at_handle_press_ = false;
    auto* rect = dynamic_cast<RectItem*>(selected_.get());
    // The radius becomes the rectangle tool's setting only for an unfilled rectangle that does not
    // belong to a tool other than the current one. It is saved as a whole number: 7.6 becomes 8.
    if (corner && !tool_differs() && rect && !rect->filled) {
        if (ToolSettingsManager* settings = ToolSettingsManager::instance())
            settings->update_tool_settings("rect", {{"corner_radius", int(std::nearbyint(rect->corner_radius))}}, true);
    }
    if (scene_)
        scene_->update();
    run_changed();
    return true;
}

// Selecting the selected item again does nothing, so its automatic flag stays as first set. A
// selection also cancels a pending draw_next_press_.
void SmartEditController::select_item(QGraphicsItem* item, bool automatic)
{
    if (!item || item == selected_.get())
        return;
    QGraphicsItem* previous = selected_.get();
    selected_ = item;
    draw_next_press_ = false;
    if (previous)
        previous->update();
    item->update();
    state_ = selected_state;
    before_state_.reset();
    auto_selected_ = automatic;
    // Listeners run while the layer editor still has its previous target; set_item() follows, and
    // run_changed() reports the new handles.
    emit selection_changed(item);
    if (layer_editor_) {
        layer_editor_->set_item(item);
        run_changed();
    }
}

// Does nothing but forget a held button when no item is selected. With allow_drawing false the
// press that deselects is kept from drawing, unless the item was selected automatically after
// drawing, in which case drawing goes on without a lost press.
void SmartEditController::clear_selection(bool allow_drawing)
{
    pressed_button_.reset();
    QGraphicsItem* previous = selected_.get();
    if (!previous)
        return;
    selected_.reset();
    // The pointer was taken before the reset, because the item still has to be repainted without
    // its selection.
    previous->update();
    state_ = idle;
    before_state_.reset();
    if (!allow_drawing && !auto_selected_)
        skip_next_draw = true;
    auto_selected_ = false;
    emit selection_changed(nullptr);
    if (layer_editor_) {
        layer_editor_->clear();
        layer_editor_->set_moving(false);
        run_changed();
    }
}

void SmartEditController::release_automatic_selection()
{
    if (!auto_selected())
        return;
    clear_selection(true);
    // Set after the clearing and valid for one press: press_on_item() then ignores the items under
    // the pointer. Selecting an item or changing the tool cancels it.
    draw_next_press_ = true;
}

void SmartEditController::delete_current_item(bool renumber)
{
    QGraphicsItem* item = selected_.get();
    if (!item || !item->scene())
        return;
    QGraphicsScene* scene = item->scene();
    auto* marker = dynamic_cast<NumberItem*>(item);
    // The label gives up its focus while the marker is still in its scene, before the command
    // takes it out.
    if (marker && marker->label && marker->label->hasFocus())
        marker->label->clearFocus();
    // Made while the item is still selected and in its scene; the command keeps the lease, so it
    // does not depend on selected_, which is cleared before the command runs.
    ItemLeasePtr lease = make_item_lease(canvas_item(item));
    QUndoCommand* command = nullptr;
    if (marker && renumber)
        command = new RemoveNumberAndRenumberCommand(scene, lease, QStringLiteral("Remove Number And Renumber"));
    else if (marker)
        command = new RemoveNumberCommand(scene, lease, QStringLiteral("Remove Number"));
    else
        command = new RemoveItemCommand(scene, lease, QStringLiteral("Remove Item"));
    // Only a press that clears a selection swallows itself; after a deletion the next press
    // draws (a text tool's first click would otherwise make no box, and what is typed next
    // would reach the editor's keys).
    clear_selection(true);
    // The selection is already gone here, so the index change caused by push() finds nothing to
    // update. In a scene of another type the command runs once and is deleted, without undo.
    if (auto* canvas = dynamic_cast<CanvasScene*>(scene)) {
        canvas->undo_stack()->push(command);
        return;
    }
    command->redo();
    delete command;
}

void SmartEditController::apply_number_label_style(const QVariantMap& changes)
{
    if (auto* marker = dynamic_cast<NumberItem*>(selected_.get())) {
        const QVariantMap before = marker->style_state();
        marker->apply_style_state(changes);
        const QVariantMap after = marker->style_state();
        // Whole styles are compared, not the requested changes, so setting a value the marker
        // already has makes no undo step.
        if (before != after) {
            if (CommandUndoStack* stack = undo_stack())
                stack->push(
                    new EditItemCommand(make_item_lease(marker), before, after, QStringLiteral("Number Label Style")));
        }
    }
    // Runs even when no number is selected, so the choice still reaches the next label. It is
    // skipped while the selected item belongs to another tool.
    if (!tool_differs())
        save_number_label_defaults(changes);
}

void SmartEditController::apply_text_background(bool enabled, const QColor& color, int opacity)
{
    if (auto* text = as_text(selected_.get())) {
        text->set_background(enabled, color, opacity);
        text->update();
    }
}

void SmartEditController::apply_text_color(const QColor& color)
{
    if (auto* text = as_text(selected_.get())) {
        text->setDefaultTextColor(color);
        text->update();
    }
}

void SmartEditController::apply_text_font(const QFont& font)
{
    auto* text = as_text(selected_.get());
    if (!text)
        return;
    text->setFont(font);
    text->update();
    // A new font can change the extent of the text, so the handles are laid out again round it.
    if (layer_editor_ && layer_editor_->target())
        layer_editor_->set_item(text);
}

void SmartEditController::apply_text_outline(bool enabled, const QColor& color, const QVariant& width)
{
    if (auto* text = as_text(selected_.get())) {
        text->set_outline(enabled, color, width);
        text->update();
    }
}

void SmartEditController::apply_text_shadow(bool enabled, const QColor& color)
{
    if (auto* text = as_text(selected_.get())) {
        text->set_shadow(enabled, color);
        text->update();
    }
}

// Keeps selection and handles true after undo, redo or a push. An item still in its scene gets its
// handles rebuilt, since the command may have moved or reshaped it. One that has left is
// deselected, so that its handles take no more presses.
void SmartEditController::on_undo_index_changed()
{
    QGraphicsItem* item = selected_.get();
    if (!item)
        return;
    if (item->scene()) {
        if (layer_editor_)
            layer_editor_->set_item(item);
    } else {
        selected_.reset();
        state_ = idle;
        before_state_.reset();
        emit selection_changed(nullptr);
        if (layer_editor_)
            layer_editor_->clear();
        // The item no longer has a scene through which it could ask for a repaint, so the whole
        // scene is refreshed.
        if (scene_)
            scene_->update();
    }
    run_changed();
}

} // namespace velqa
