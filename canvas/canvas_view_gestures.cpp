// The view's gestures that span several events: the double click that first undoes its own first
// click, typing into a text item in place and moving it by its move area, and moving the
// selected item while another item lies on top of it.
#include "canvas/canvas_host.h"
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/edit_commands.h"
#include "canvas/commands/item_commands.h"
#include "canvas/edit/layer_editor.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/number_label.h"
#include "canvas/items/text_item.h"
#include "canvas/selection_model.h"
#include "canvas/tool_cursor.h"
#include "canvas/tools/tool_controller.h"
#include "core/logger.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace velqa {

namespace {

// Carries gestures across separate press, move and release events by keeping a little state
// between them. A press can leave a snapshot of the selection, tool and undo stack in
// pending_press_; the double click consumes it, takes the first click back off the stack and only
// then calls the host. TextClickTracker turns a click on an already selected text into
// begin_text_edit, and end_text_edit undoes that setup and resets the text drag and the tracker.
// The drag helpers act through the view's smart_edit_, which holds the selected item and records
// its moves.
const QString kViewGesturesTag = QStringLiteral("CanvasView");

// A click that wanders farther than this between press and release is a drag.
constexpr int kClickSlop = 5;

QString current_tool_or_empty(const CanvasScene* scene)
{
    ToolController* controller = scene ? scene->tool_controller() : nullptr;
    Tool* tool = controller ? controller->current_tool() : nullptr;
    return tool ? tool->name() : QString();
}

bool inside_shape(const QGraphicsItem* item, QPointF scene_pos)
{
    return item && item->shape().contains(item->mapFromScene(scene_pos));
}

// Whether the command can be the whole single effect of a first click.
bool undoable_first_click(const QUndoCommand* command)
{
    const auto* add = dynamic_cast<const AddItemCommand*>(command);
    if (!add)
        return dynamic_cast<const BatchRemoveCommand*>(command) || dynamic_cast<const EditItemCommand*>(command);
    // Sits after the AddItemCommand cast, so it can match only a command that is both types. It
    // must stay ahead of the text check, or the removal of a text with content would be refused.
    if (dynamic_cast<const RemoveItemCommand*>(command))
        return true;
    // A click that placed a text already holding text made something the user keeps.
    const auto* text = dynamic_cast<const TextItem*>(add->item());
    return !text || text->toPlainText().isEmpty();
}

} // namespace

// Focus alone is not enough: a text counts as being edited only while its flags also allow typing,
// so a merely focused text gives null.
QGraphicsTextItem* CanvasView::editing_text_item() const
{
    if (!scene_)
        return nullptr;
    // The scene's focus item, whether or not its window is active right now: a layer that the
    // window manager never activates (the live-screen layer) still types into its text.
    auto* text = dynamic_cast<QGraphicsTextItem*>(scene_->focusItem());
    if (!text || !(text->textInteractionFlags() & Qt::TextEditorInteraction))
        return nullptr;
    return text;
}

void CanvasView::track_text_document(QGraphicsTextItem* text)
{
    // The map holds one connection per text. A Qt connection converts to false once its document
    // is destroyed, so a leftover entry is replaced, while a live one is kept and refresh_handles
    // does not run twice per change.
    auto found = text_documents_.find(text);
    if (found != text_documents_.end() && found->second)
        return;
    // The guarded pointer turns null when the text is deleted, so the lambda does not keep a
    // dangling address.
    QPointer<QGraphicsTextItem> guarded(text);
    text_documents_[text] = connect(text->document(), &QTextDocument::contentsChanged, this, [this, guarded] {
        if (guarded && guarded->scene() && !torn_down_)
            refresh_handles();
    });
}

void CanvasView::begin_text_edit(QGraphicsTextItem* text)
{
    if (!text || torn_down_)
        return;
    track_text_document(text);
    // Setting an interaction flag also makes a QGraphicsTextItem focusable, so this has to come
    // before setFocus, which has no effect on an item that cannot take focus.
    text->setTextInteractionFlags(Qt::TextEditorInteraction);
    text->setFocus(Qt::MouseFocusReason);
    // textCursor returns a copy, so the moved caret must be set back on the item.
    QTextCursor cursor = text->textCursor();
    cursor.movePosition(QTextCursor::End);
    text->setTextCursor(cursor);
    smart_edit_->select_item(text, false);
}

// Gives up the focus first, then ends an item whose flags still allow interaction, and only then
// drops the document connection, the selection and any half-finished text gesture. A selection
// that has moved to another item is left alone.
void CanvasView::end_text_edit(QGraphicsTextItem* text)
{
    if (!text)
        return;
    log_debug({"结束文本编辑"}, kViewGesturesTag);
    text->clearFocus();
    // Without an active window the text holds the scene's focus only passively and hears of
    // no focus loss: its typing ends here.
    if (auto* item = dynamic_cast<TextItem*>(text); item && item->textInteractionFlags() != Qt::NoTextInteraction)
        item->end_editing();
    if (auto found = text_documents_.find(text); found != text_documents_.end()) {
        disconnect(found->second);
        text_documents_.erase(found);
    }
    if (smart_edit_ && smart_edit_->selected_item() == text)
        smart_edit_->clear_selection(true);
    text_move_drag_.reset();
    text_click_tracker_.reset();
}

void CanvasView::on_editing_cleanup()
{
    if (torn_down_)
        return;
    item_move_drag_.finish(true);
    // The text being typed is committed too: the render that follows must see its final state.
    if (QGraphicsTextItem* text = editing_text_item())
        end_text_edit(text);
    // end_text_edit may already have cleared the selection, so it is looked up again here.
    if (smart_edit_ && smart_edit_->selected_item()) {
        log_debug({"取消智能编辑选择"}, kViewGesturesTag);
        smart_edit_->clear_selection(true);
    }
}

bool CanvasView::host_allows_double_click(QMouseEvent* event) const
{
    std::optional<bool> configured;
    if (CanvasHost* window = host())
        configured = window->has_double_click_action(event);
    if (configured)
        return *configured;
    return event->modifiers() == Qt::NoModifier;
}

// Takes the snapshot that run_double_click_action later checks and restores, so it has to be taken
// before the press changes the selection or the undo stack. An empty result means a second click
// here will not run the action.
std::optional<PendingPress> CanvasView::make_pending_press(QPointF p, QMouseEvent* event) const
{
    if (!double_click_action_ || event->button() != Qt::LeftButton || !scene_)
        return std::nullopt;
    if (!host_allows_double_click(event))
        return std::nullopt;
    // A region drag counts while it lasts: the one that drew the selection must not keep every
    // later double click from finishing the capture.
    if (region_drag_.dragging || drawing_press_.active || text_move_drag_.dragging)
        return std::nullopt;
    const QRectF selection = scene_->selection_model()->rect();
    if (!(selection.width() > 0) || !(selection.height() > 0) || !selection.contains(p))
        return std::nullopt;
    // Items come topmost first. Those that ignore the left button are looked through, and the
    // first that takes it ends the search, so a label covered by another clickable item does not
    // block the action.
    for (QGraphicsItem* item : scene_->items(p, Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
        if (!(item->acceptedMouseButtons() & Qt::LeftButton))
            continue;
        if (dynamic_cast<NumberLabel*>(item))
            return std::nullopt; // a double click on a marker's label edits the label
        break;
    }
    PendingPress press;
    press.scene_pos = p;
    press.selection_rect = selection;
    press.tool_id = current_tool_or_empty(scene_);
    const QUndoStack* stack = scene_->undo_stack();
    press.undo_count = stack->count();
    press.undo_index = stack->index();
    press.could_redo = stack->canRedo();
    return press;
}

// True means the stack is back where the press found it: the click pushed nothing, or its single
// undoable command was undone here.
bool CanvasView::undo_first_click(const PendingPress& press)
{
    QUndoStack* stack = scene_->undo_stack();
    if (stack->index() == press.undo_index && stack->count() == press.undo_count)
        return true;
    // A push discards the redoable commands. From index 3 of 5, one push gives index 4 and count
    // 4, and 4 - 1 is the old index 3; from index 5 of 5 it gives 6 and 6, and 6 - 1 is the old
    // count 5.
    const int count_after_one = press.could_redo ? press.undo_index : press.undo_count;
    if (stack->index() != press.undo_index + 1 || stack->count() - 1 != count_after_one)
        return false;
    if (!undoable_first_click(stack->command(press.undo_index)))
        return false;
    stack->undo();
    return stack->index() == press.undo_index;
}

bool CanvasView::run_double_click_action(QPointF p, QMouseEvent* event)
{
    // Taking the snapshot out at once keeps a refused double click from being matched again later.
    const std::optional<PendingPress> press = std::exchange(pending_press_, std::nullopt);
    if (!double_click_action_ || !press || event->button() != Qt::LeftButton || !scene_)
        return false;
    if (!host_allows_double_click(event) || press->moved || drawing_press_.active || region_drag_.dragging ||
        !press->selection_rect.contains(p))
        return false;
    if ((p - press->scene_pos).manhattanLength() > QApplication::startDragDistance())
        return false;
    if (current_tool_or_empty(scene_) != press->tool_id)
        return false;
    CanvasHost* window = host();
    // Asked before the text is ended and the click undone, so a host with nothing to run leaves
    // the canvas as it was.
    if (!window || !(window->handles_double_click() || window->has_default_finish()))
        return false;
    // Typing ends before the stack is compared, so whatever ending it pushes is counted as well.
    if (QGraphicsTextItem* text = editing_text_item())
        end_text_edit(text);
    if (!undo_first_click(*press))
        return false;
    SelectionModel* selection = scene_->selection_model();
    // The first click may have altered the region, so the snapshot's rectangle is put back before
    // the host acts.
    selection->set_rect(press->selection_rect);
    selection->end_drag();
    region_drag_.moved = false;
    event->accept();
    if (window->handles_double_click())
        return window->handle_double_click(event);
    window->finish_default(event);
    return true;
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (torn_down_)
        return;
    // The second press of a pair is no click: a double click that starts typing keeps its caret.
    text_click_tracker_.reset();
    CanvasHost* window = host();
    if (event->button() == Qt::RightButton && window && window->handles_right_click()) {
        event->accept();
        window->handle_right_click(event);
        return;
    }
    if (!scene_ || !selection_confirmed()) {
        QGraphicsView::mouseDoubleClickEvent(event);
        return;
    }
    const QPointF p = scene_point(event);
    if (run_double_click_action(p, event))
        return;
    if (smart_edit_->press_on_handle(p, event->button(), event->modifiers())) {
        pending_press_.reset();
        log_debug({"双击→控制点点击被处理"}, kViewGesturesTag);
        LayerEditor* editor = smart_edit_->layer_editor();
        if (editor && editor->hovered())
            set_view_cursor(editor->cursor_at(p));
        return;
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

bool TextMoveDrag::hits_move_area(QGraphicsTextItem* text, QPointF p)
{
    auto* item = dynamic_cast<TextItem*>(text);
    return item && item->in_move_area(item->mapFromScene(p));
}

void TextMoveDrag::press(QGraphicsTextItem* text, QPointF p)
{
    view->text_click_tracker_.reset();
    dragging = true;
    item = text;
    // The text follows the pointer from the press on, so the first move already counts.
    last_pos = p;
    has_last_pos = true;
    set_move_cursor(true);
    SmartEditController* controller = view->smart_edit_.get();
    controller->select_item(text, false);
    // Captured before the first moveBy, so the controller holds the state from before the drag
    // when release commits it.
    controller->set_before_state(controller->capture_state(text));
}

void TextMoveDrag::move(QPointF p)
{
    if (!dragging || !item)
        return;
    if (!has_last_pos) {
        last_pos = p;
        has_last_pos = true;
        return;
    }
    const QPointF delta = p - last_pos;
    // last_pos stays put on a tiny step, so a run of them adds up until it counts.
    if (std::abs(delta.x()) < 0.001 && std::abs(delta.y()) < 0.001)
        return;
    item->moveBy(delta.x(), delta.y());
    last_pos = p;
}

void TextMoveDrag::release()
{
    SmartEditController* controller = view->smart_edit_.get();
    // commit_move takes no item, so it is called only while the dragged text still exists and is
    // still the controller's selected one.
    if (dragging && item && controller->selected_item() == item.data())
        controller->commit_move();
    dragging = false;
    item = nullptr;
    has_last_pos = false;
    set_move_cursor(false);
}

// hover_item records that the pointer was over a move area, so the cursor is still restored on the
// next hover after typing has ended.
void TextMoveDrag::hover(QPointF p)
{
    if (dragging)
        return;
    QGraphicsTextItem* text = view->editing_text_item();
    if (text && hits_move_area(text, p)) {
        hover_item = text;
        set_move_cursor(true);
        return;
    }
    if (!text && !hover_item)
        return;
    hover_item = nullptr;
    set_move_cursor(false);
}

void TextMoveDrag::set_move_cursor(bool on)
{
    if (on) {
        cursor_overridden = true;
        view->set_view_cursor(Qt::SizeAllCursor);
        return;
    }
    // Only a cursor set here is taken back, so reset and hover can call this without disturbing
    // one set elsewhere.
    if (!cursor_overridden)
        return;
    cursor_overridden = false;
    if (view->editing_text_item()) {
        view->viewport()->unsetCursor(); // the text's own cursor shows
        return;
    }
    ToolController* controller = view->drawing_style();
    if (view->tool_cursor_->cursor() && controller && controller->current_tool_id() != QLatin1String("cursor"))
        view->set_view_cursor(*view->tool_cursor_->cursor());
    else
        view->set_view_cursor(Qt::ArrowCursor);
}

void TextMoveDrag::reset()
{
    hover_item = nullptr;
    dragging = false;
    item = nullptr;
    has_last_pos = false;
    set_move_cursor(false);
}

void ItemMoveDrag::press(QPointF p)
{
    active = true;
    start = p;
    has_start = true;
}

// Moves by the step since the last applied position: a press at 10 and moves to 14 and 17 shift
// the item by 4, then 3. Until moving() is true, start stays at the press, so the first applied
// step covers the whole distance so far.
void ItemMoveDrag::move(QPointF p)
{
    SmartEditController* controller = view->smart_edit_.get();
    controller->track_press_move(p);
    QGraphicsItem* selected = controller->selected_item();
    if (controller->moving() && selected) {
        if (!has_start) {
            start = p;
            has_start = true;
        }
        const QPointF delta = p - start;
        if (!delta.isNull()) {
            selected->moveBy(delta.x(), delta.y());
            start = p;
            view->refresh_handles();
        }
    }
    view->set_view_cursor(Qt::SizeAllCursor);
}

void ItemMoveDrag::finish(bool commit)
{
    SmartEditController* controller = view->smart_edit_.get();
    if (!active) {
        if (controller)
            controller->picked_below_top = false;
        return;
    }
    if (controller)
        controller->finish_item_move(commit);
    active = false;
    has_start = false;
}

// Must run after the press has reached the controller, with selected_before read ahead of it;
// comparing the two tells a second click from the one that selected the text.
void TextClickTracker::press(const QMouseEvent* event, QPointF p, const QGraphicsItem* selected_before)
{
    if (event->button() != Qt::LeftButton || view->editing_text_item())
        return;
    QGraphicsItem* selected = view->smart_edit_->selected_item();
    auto* text = dynamic_cast<QGraphicsTextItem*>(selected);
    // Only a click on a text that was already selected: the first click merely selects it.
    if (!text || selected != selected_before || !inside_shape(text, p))
        return;
    item = text;
    press_pos = event->position().toPoint();
    moved = false;
}

void TextClickTracker::move(const QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !press_pos)
        return;
    // The distance adds both axes in view pixels: 3 across and 2 down is 5, still a click; 3 and 3
    // is 6, a drag. Returning to the start does not clear moved.
    if ((event->position().toPoint() - *press_pos).manhattanLength() > kClickSlop)
        moved = true;
}

void TextClickTracker::release(const QMouseEvent* event, QPointF p)
{
    QGraphicsTextItem* text = item;
    const bool click = event->button() == Qt::LeftButton && text && press_pos && !moved && inside_shape(text, p);
    reset();
    if (click && dynamic_cast<TextItem*>(text))
        view->begin_text_edit(text);
}

void TextClickTracker::reset()
{
    item = nullptr;
    press_pos.reset();
    moved = false;
}

} // namespace velqa
