/*
 * Turns mouse, key and lifetime events of the canvas into calls on the gesture structs, the smart
 * edit controller, the tool controller and the tool cursor. A press picks one consumer, which
 * raises a flag such as dragging or active; moves and the release test those flags first, so a
 * gesture stays with whoever took its press. Before the selection is confirmed the region code
 * gets the mouse; afterwards typing, edit handles, items and the drawing tool are tried in that
 * order. The constructor wires signals and callbacks, and teardown undoes them once.
 */
#include "canvas/canvas_view.h"

#include "canvas/canvas_host.h"
#include "canvas/canvas_scene.h"
#include "canvas/edit/handle_overlay_widget.h"
#include "canvas/edit/layer_editor.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/canvas_item.h"
#include "canvas/items/text_item.h"
#include "canvas/mask_overlay_widget.h"
#include "canvas/selection_model.h"
#include "canvas/smart_selection_animator.h"
#include "canvas/tool_cursor.h"
#include "canvas/tools/tool.h"
#include "canvas/tools/tool_controller.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <climits>
#include <cmath>

namespace velqa {

namespace {

const QString kTag = QStringLiteral("CanvasView");

int to_int(double v)
{
    const double rounded = std::round(v); // halves away from zero
    // The clamp has to come before the cast, because converting a double outside the range of int
    // is undefined. For example 1e12 becomes INT_MAX, while 2.5 becomes 3 and -2.5 becomes -3.
    return static_cast<int>(std::clamp(rounded, double(INT_MIN), double(INT_MAX)));
}

// The class name the selection log shows.
QString editable_item_type_name(const QGraphicsItem* item)
{
    // Scene items that are not canvas items still get a name, so the log line can be written for
    // whatever is selected.
    const CanvasItem* canvas = canvas_item(item);
    return canvas ? canvas->type_name() : QStringLiteral("QGraphicsItem");
}

} // namespace

// The host may be a window or lie inside one (the capture editor lies in a window kept between
// sessions): the nearest host up to the widget's window.
CanvasHost* canvas_host_of(const QWidget* widget)
{
    // The widget itself is tried first, then each parent. The cast is dynamic because a host is a
    // separate interface that a widget class may also implement.
    for (QWidget* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        if (auto* host = dynamic_cast<CanvasHost*>(w))
            return host;
        // The window is tested as a host before the walk ends here. parentWidget() of a window can
        // be another window that owns it, and without this stop the host of that other window
        // could be returned.
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// Asks only the first view of the scene, so a scene shown in several views gets the host of that
// one. A null scene or one without views gives null.
CanvasHost* canvas_host_of_scene(const QGraphicsScene* scene)
{
    if (!scene || scene->views().isEmpty())
        return nullptr;
    return canvas_host_of(scene->views().first());
}

void DrawingPress::press(QPointF p, Qt::MouseButton button)
{
    // Raised before the tool runs and taken back when there is no controller or on_press declines.
    // A declined press therefore leaves the following moves to hover handling instead of sending
    // them to the tool.
    active = true;
    if (CanvasHost* host = view->host()) {
        if (MagnifierOverlay* magnifier = host->magnifier())
            magnifier->deactivate();
    }
    ToolController* controller = view->drawing_style();
    if (!controller || !controller->on_press(p, button))
        active = false;
}

void DrawingPress::move(QPointF p)
{
    if (ToolController* controller = view->drawing_style())
        controller->on_move(p);
    // Put back after each step, so the tool's cursor stays whatever happened to it during on_move.
    view->apply_tool_cursor();
}

void DrawingPress::release(QPointF p)
{
    // Cleared first, so code that runs out of on_release already finds the press over. The
    // magnifier, switched off by the press, then picks up again at the release point.
    active = false;
    if (ToolController* controller = view->drawing_style())
        controller->on_release(p);
    if (CanvasHost* host = view->host()) {
        if (MagnifierOverlay* magnifier = host->magnifier())
            magnifier->follow(p);
    }
}

// Accepts a null scene: the cursor, animator and smart edit controller are still built, but
// nothing is connected and no handle overlay exists, which is why later code tests for both.
CanvasView::CanvasView(CanvasScene* scene, QWidget* parent, bool double_click_action, bool cross_tool_selection)
    : QGraphicsView(scene, parent), scene_(scene), double_click_action_(double_click_action),
      cross_tool_selection_(cross_tool_selection)
{
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(0, 0, 0, 0);
    resetTransform();
    // Moves the corner of the scene rect to the origin of the viewport. With a rect that starts at
    // (100, 50), scene point (100, 50) shows at viewport (0, 0).
    if (scene_)
        setTransform(QTransform::fromTranslate(-scene_->scene_rect().left(), -scene_->scene_rect().top()));
    // Without tracking, Qt sends move events only while a button is held, and the hover code would
    // get nothing.
    viewport()->setMouseTracking(true);
    setMouseTracking(true);

    // Each animation step is written straight into the selection model. The test drops a step that
    // arrives after the teardown or after the scene is gone.
    animator_ = std::make_unique<SmartSelectionAnimator>(
        [this](const QRectF& rect) {
            if (!torn_down_ && scene_)
                scene_->selection_model()->set_rect(rect);
        },
        this);
    if (scene_)
        scene_->set_view(this);
    tool_cursor_ = std::make_unique<ToolCursor>(this);
    smart_edit_ = std::make_unique<SmartEditController>(scene_);
    smart_edit_->cross_tool_selection = cross_tool_selection_;
    // The structs reach the host, scene and controllers through this pointer, so it is set before
    // any event can arrive.
    drawing_press_.view = this;
    region_drag_.view = this;
    text_move_drag_.view = this;
    item_move_drag_.view = this;
    text_click_tracker_.view = this;
    if (!scene_)
        return;

    // The connections are collected because teardown cuts them itself, possibly long before the
    // view is destroyed and Qt would do it.
    connections_ << connect(scene_, &CanvasScene::cursor_color_update_requested, this,
                            [this] { tool_cursor_->color_changed(); });
    connections_ << connect(scene_, &CanvasScene::cursor_opacity_update_requested, this,
                            [this] { tool_cursor_->opacity_changed(); });
    connections_ << connect(scene_, &CanvasScene::cursor_tool_update_requested, this,
                            [this](const QString& tool, bool force) {
                                if (!torn_down_)
                                    tool_cursor_->set_tool(tool, force);
                            });
    connections_ << connect(scene_, &CanvasScene::item_auto_select_requested, this,
                            [this](QGraphicsItem* item) { on_item_created(item); });
    connections_ << connect(scene_, &CanvasScene::editing_cleanup_requested, this, [this] { on_editing_cleanup(); });
    connections_ << connect(smart_edit_.get(), &SmartEditController::selection_changed, this,
                            [this](QGraphicsItem* item) { on_selection_changed(item); });
    connections_ << connect(smart_edit_.get(), &SmartEditController::tool_switch_requested, this,
                            [this](const QString& tool_id) {
                                if (scene_)
                                    scene_->set_current_tool(tool_id);
                            });

    ToolController* controller = scene_->tool_controller();
    // A listener is a plain callback, not a Qt connection, so destroying the view would not remove
    // it. The id is kept for teardown, which must hand it back.
    tool_listener_id_ = controller->add_tool_listener([this](const QString& id) { on_tool_changed(id); });
    // Brings the cursor and the smart edit controller in line with the tool that is already
    // current, without waiting for the next tool change.
    if (Tool* current = controller->current_tool()) {
        tool_cursor_->set_tool(current->name(), false);
        smart_edit_->set_current_tool(current->name());
    }
    handle_overlay_ = new HandleOverlayWidget(this);
    LayerEditor* editor = smart_edit_->layer_editor();
    // Both callbacks capture this view, so teardown sets them to null before it tears down the
    // smart edit controller.
    editor->changed = [this] {
        if (handle_overlay_)
            handle_overlay_->sync();
    };
    editor->view_transform = [this] { return viewportTransform(); };
}

CanvasView::~CanvasView()
{
    // Does nothing when the owner has already torn the view down, since the flag makes a second
    // call return at once.
    teardown();
}

// Runs once, and the order matters: the mask is detached while the view still counts as alive, the
// steps after it still use the scene, and the scene pointer is dropped last.
void CanvasView::teardown()
{
    if (torn_down_)
        return;
    remove_app_filter();
    // Detaching asks the X server where the pointer is: a round trip that waits for everything
    // queued before it, once per view, so a view that never had a mask skips it (closing a
    // thousand pins waited on a thousand of them).
    if (mask_attached_ || mask_overlay_)
        attach_mask_overlay(false, nullptr);
    // Raised before anything is disconnected, so an event or callback set off by the steps below
    // finds the view closed and returns.
    torn_down_ = true;
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    // An id of 0 stands for no listener, which is the case for a view built without a scene.
    if (scene_ && tool_listener_id_)
        scene_->tool_controller()->remove_tool_listener(tool_listener_id_);
    tool_listener_id_ = 0;
    tool_cursor_->detach();
    set_scene_change_tracking(false);
    if (LayerEditor* editor = smart_edit_ ? smart_edit_->layer_editor() : nullptr) {
        editor->changed = nullptr;
        editor->view_transform = nullptr;
    }
    if (smart_edit_)
        smart_edit_->teardown();
    if (window_list_)
        window_list_->clear();
    window_list_.reset();
    animator_->stop();
    // The scene may have been given another view in the meantime; that one must stay registered.
    if (scene_ && scene_->view() == this)
        scene_->set_view(nullptr);
    // From here on drawing_style() gives null and selection_confirmed() gives false.
    scene_ = nullptr;
}

CanvasScene* CanvasView::canvas_scene() const
{
    return scene_;
}

// Null without a scene and after teardown. Callers that need a tool id then use "cursor", so no
// drawing starts.
ToolController* CanvasView::drawing_style() const
{
    return scene_ ? scene_->tool_controller() : nullptr;
}

// Selects a freshly made item unless the current tool leaves that to a setting and the setting is
// off. The key is built from the tool id, so an id of "pen" reads "auto_select_pen"; a missing
// value counts as on, and so does a missing settings manager.
void CanvasView::on_item_created(QGraphicsItem* item)
{
    if (torn_down_ || !smart_edit_ || !item)
        return;
    ToolController* controller = drawing_style();
    const QString tool_id = controller ? controller->current_tool_id() : QStringLiteral("cursor");
    const Tool* tool = controller ? controller->tool(tool_id) : nullptr;
    if (tool && tool->auto_select_is_a_setting()) {
        ToolSettingsManager* settings = ToolSettingsManager::instance();
        if (settings && !settings->value("auto_select_" + tool_id, true).toBool())
            return;
    }
    smart_edit_->select_item(item, true);
}

QGraphicsItem* CanvasView::current_item() const
{
    return smart_edit_ ? smart_edit_->selected_item() : nullptr;
}

bool CanvasView::can_edit_item(QGraphicsItem* item) const
{
    return item && smart_edit_ && smart_edit_->can_edit_item(item);
}

HandleOverlayWidget* CanvasView::handle_overlay() const
{
    return handle_overlay_;
}

// Does nothing unless an item is selected and the editor has a target, so event handlers can call
// it without checking first.
void CanvasView::refresh_handles()
{
    if (!smart_edit_)
        return;
    LayerEditor* editor = smart_edit_->layer_editor();
    QGraphicsItem* selected = smart_edit_->selected_item();
    if (!editor || !editor->target() || !selected)
        return;
    editor->refresh();
    if (handle_overlay_)
        handle_overlay_->sync();
}

void CanvasView::set_scene_change_tracking(bool on)
{
    // The old connection is cut in both cases. Going from one selected item straight to another
    // would otherwise add a second connection and refresh the handles twice for each change.
    disconnect(scene_change_connection_);
    // The scene is watched only while something is selected, so a canvas without a selection does
    // no handle work when it repaints.
    if (on && scene_)
        scene_change_connection_ = connect(scene_, &QGraphicsScene::changed, this, [this] {
            if (!torn_down_)
                refresh_handles();
        });
}

void CanvasView::on_selection_changed(QGraphicsItem* item)
{
    set_scene_change_tracking(item != nullptr);
    if (!item) {
        // The item is no longer selected, so its move ends without a commit; a release or a tool
        // change ends it with one.
        item_move_drag_.finish(false);
        log_debug({"取消选择"}, "SmartEdit");
        return;
    }
    log_debug({"选中: {item_type}", {{"item_type", editable_item_type_name(item)}}}, "SmartEdit");
}

void CanvasView::next_number_changed(int)
{
    // The number panel of the host's toolbar shows the next number once toolbars exist.
}

CanvasHost* CanvasView::host() const
{
    return canvas_host_of(this);
}

bool CanvasView::selection_confirmed() const
{
    return scene_ && scene_->selection_model()->is_confirmed();
}

// True when the drawing tool's cursor may show. With a selected item it gives way while the item
// or a handle is being worked, and while the pointer is on a handle or inside the item's shape.
bool CanvasView::tool_cursor_allowed() const
{
    QGraphicsItem* selected = smart_edit_ ? smart_edit_->selected_item() : nullptr;
    if (!scene_ || !selection_confirmed() || !selected)
        return true;
    const int state = smart_edit_->state();
    if (state == SmartEditController::moving_state || state == SmartEditController::dragging_handle ||
        state == SmartEditController::holding_button)
        return false;
    // Reads the pointer's present position, not that of the last event, so the answer also holds
    // when no mouse event led to the call. A pointer outside the viewport cannot be on the item.
    const QPoint local = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->rect().contains(local))
        return true;
    const QPointF p = mapToScene(local);
    LayerEditor* editor = smart_edit_->layer_editor();
    if (editor && editor->hit_test(p))
        return false;
    // shape() is in the item's own coordinates, so the scene point is mapped into them first; a
    // moved or rotated item would otherwise be tested in the wrong place.
    return !selected->shape().contains(selected->mapFromScene(p));
}

// The viewport is a widget of its own lying over the view, and a cursor set on it hides the
// view's, so both are kept the same.
void CanvasView::set_view_cursor(const QCursor& cursor)
{
    setCursor(cursor);
    viewport()->setCursor(cursor);
}

// Leaves the cursor alone for the "cursor" tool and while the tool cursor has nothing to show.
void CanvasView::apply_tool_cursor()
{
    ToolController* controller = drawing_style();
    if (tool_cursor_->cursor() && controller && controller->current_tool_id() != QLatin1String("cursor"))
        set_view_cursor(*tool_cursor_->cursor());
}

void CanvasView::on_tool_changed(const QString& tool_id)
{
    // Committed before the smart edit controller hears of the new tool. If the switch dropped the
    // selection first, on_selection_changed would end the move without a commit.
    item_move_drag_.finish(true);
    if (smart_edit_)
        smart_edit_->set_current_tool(tool_id);
    tool_cursor_->set_tool(tool_id, false);
    if (tool_cursor_->cursor())
        set_view_cursor(*tool_cursor_->cursor());
}

// Rounds to a whole viewport pixel before mapping: a position of (10.4, 20.5) is mapped from pixel
// (10, 21).
QPointF CanvasView::scene_point(const QMouseEvent* event) const
{
    const QPointF local = event->position();
    return mapToScene(QPoint(to_int(local.x()), to_int(local.y())));
}

void CanvasView::mousePressEvent(QMouseEvent* event)
{
    if (torn_down_)
        return;
    CanvasHost* window = host();
    if (event->button() == Qt::RightButton && window && window->handles_right_click()) {
        event->accept();
        window->handle_right_click(event);
        return;
    }
    const QPointF p = scene_point(event);
    // A new press makes the old double click candidate and text click stale. A right press that
    // the host handles returns above and leaves both as they are.
    pending_press_.reset();
    text_click_tracker_.reset();
    if (!scene_)
        return;
    if (!selection_confirmed()) {
        region_drag_.press(p);
        return;
    }
    // Taken before the press can change anything, because it records the state a double click has
    // to return to. It is only a candidate until the press is known to reach the canvas.
    std::optional<PendingPress> candidate = make_pending_press(p, event);
    ToolController* controller = drawing_style();
    const QString tool_id = controller ? controller->current_tool_id() : QStringLiteral("cursor");
    log_debug({"选区已确认，当前工具: {current_tool_id}", {{"current_tool_id", tool_id}}}, kTag);
    if (QGraphicsTextItem* text = editing_text_item()) {
        if (!press_while_typing(event, p, text))
            return;
        candidate.reset(); // the press went on to another text: no double click spans both
    }
    if (press_on_handle(event, p))
        return;
    // Stored only now, so a press that went into the typed text or onto a handle leaves no first
    // half of a double click behind.
    pending_press_ = candidate;
    press_on_canvas(event, p);
}

// Returns true only if the press should go on to the normal handling. The text's width handle is
// tried first, then its move area, then its shape; a press outside them all ends the typing.
bool CanvasView::press_while_typing(QMouseEvent* event, QPointF p, QGraphicsTextItem* text)
{
    if (smart_edit_->press_on_handle(p, event->button(), event->modifiers())) {
        log_debug({"文字宽度控制点拖拽被处理"}, kTag);
        return false;
    }
    // Tested before the shape, so where the move area and the text overlap a press moves the text
    // instead of the caret.
    if (TextMoveDrag::hits_move_area(text, p)) {
        text_move_drag_.press(text, p);
        return false;
    }
    if (text->shape().contains(text->mapFromScene(p))) {
        QGraphicsView::mousePressEvent(event); // the caret moves
        return false;
    }
    // A press elsewhere ends the typing; it goes on only when it lands on another text.
    QGraphicsItem* next = nullptr;
    // The topmost item that can be picked decides, and the typed text itself is passed over. If
    // that item is a text the press goes on to it; if a shape covers another text, next stays null
    // and the press only ends the typing.
    for (QGraphicsItem* item : scene_->items(p, Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
        if (item == text || !smart_edit_->can_pick(item, event->modifiers()))
            continue;
        next = dynamic_cast<TextItem*>(item) ? item : nullptr;
        break;
    }
    // Ending the typing may destroy or remove items. The guarded pointer reads null for a
    // destroyed one, and the scene test below catches one that was only taken out.
    QPointer<QGraphicsTextItem> guarded_next(dynamic_cast<TextItem*>(next));
    // The editor is then as after any end of typing: its keys are its own again.
    end_text_edit(text);
    return guarded_next && guarded_next->scene();
}

bool CanvasView::press_on_handle(QMouseEvent* event, QPointF p)
{
    if (!smart_edit_->press_on_handle(p, event->button(), event->modifiers()))
        return false;
    log_debug({"控制点拖拽被处理"}, kTag);
    LayerEditor* editor = smart_edit_->layer_editor();
    // The cursor is set at the press, so it fits the handle even if no move follows.
    if (editor && editor->hovered())
        set_view_cursor(editor->cursor_at(p));
    return true;
}

void CanvasView::press_on_canvas(QMouseEvent* event, QPointF p)
{
    // Read before press_on_item, which can change the selection. The click tracker needs the old
    // one to tell a click on text that was already selected from a click that just selected it.
    QGraphicsItem* selected_before = smart_edit_->selected_item();
    if (smart_edit_->press_on_item(p, event->button(), event->modifiers())) {
        log_debug({"图元选择被处理，阻止绘图"}, kTag);
        text_click_tracker_.press(event, p, selected_before);
        if (smart_edit_->picked_below_top) {
            // The scene would hand the drag to the item on top; the view moves the picked one.
            item_move_drag_.press(p);
            event->accept();
        } else {
            QGraphicsView::mousePressEvent(event);
        }
        return;
    }
    // Holds for one press only: the press that cleared a selection uses up the flag and draws
    // nothing, and the next one draws as usual.
    if (smart_edit_->skip_next_draw) {
        smart_edit_->skip_next_draw = false;
        log_debug({"刚清除选择，跳过本次绘图"}, kTag);
        return;
    }
    ToolController* controller = drawing_style();
    const QString tool_id = controller ? controller->current_tool_id() : QStringLiteral("cursor");
    if (tool_id != QLatin1String("cursor")) {
        log_debug({"开始绘图"}, kTag);
        drawing_press_.press(p, event->button());
        return;
    }
    log_debug({"cursor工具，传递给Scene"}, kTag);
    QGraphicsView::mousePressEvent(event);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event)
{
    if (torn_down_)
        return;
    last_modifiers_ = event->modifiers();
    if (smart_edit_)
        smart_edit_->modifiers = event->modifiers();
    // Installed by the first move and removed on leaving, so a view filters the application's
    // events only while the pointer is on it.
    if (!app_filter_installed_) {
        qApp->installEventFilter(this);
        app_filter_installed_ = true;
    }
    const QPointF p = scene_point(event);
    // Once set, the mark stays even if the pointer comes back. With a drag distance of 10, a shift
    // of (6, 5) counts as 11 and marks the press as moved, while (5, 5) counts as 10 and does not.
    if (pending_press_ && !pending_press_->moved &&
        (p - pending_press_->scene_pos).manhattanLength() > QApplication::startDragDistance())
        pending_press_->moved = true;
    if (!scene_)
        return;
    // Running gestures come before any hovering, so a drag keeps its moves even when it passes
    // over handles or other items.
    if (region_drag_.dragging) {
        region_drag_.move(p);
        return;
    }
    if (drawing_press_.active) {
        drawing_press_.move(p);
        return;
    }
    if (text_move_drag_.dragging) {
        if (CanvasHost* window = host()) {
            if (MagnifierOverlay* magnifier = window->magnifier())
                magnifier->follow(p);
        }
        text_move_drag_.set_move_cursor(true);
        text_move_drag_.move(p);
        return;
    }
    if (selection_confirmed()) {
        hover_confirmed(event, p);
        return;
    }
    hover_region(p);
}

void CanvasView::hover_confirmed(QMouseEvent* event, QPointF p)
{
    text_click_tracker_.move(event);
    if (CanvasHost* window = host()) {
        if (MagnifierOverlay* magnifier = window->magnifier())
            magnifier->follow(p);
    }
    const bool left_held = event->buttons() & Qt::LeftButton;
    if (editing_text_item() && !left_held)
        text_move_drag_.hover(p);
    // Goes before the typing case below, which would otherwise take the same held button as
    // selecting text.
    if (item_move_drag_.active && left_held) {
        hover_selected_item(event, p);
        return;
    }
    if (editing_text_item() && left_held) {
        // Selecting text inside the item being typed into.
        viewport()->setCursor(Qt::IBeamCursor);
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    // Handles are tried before the item, so one that lies over the item's shape still gets the
    // pointer.
    if (hover_handles(p, event->buttons()))
        return;
    if (!hover_selected_item(event, p))
        update_idle_cursor(event, p);
}

// True when a handle took the move and set the cursor; false leaves the move to the selected item
// and then to the idle cursor.
bool CanvasView::hover_handles(QPointF p, Qt::MouseButtons buttons)
{
    LayerEditor* editor = smart_edit_ ? smart_edit_->layer_editor() : nullptr;
    if (!editor)
        return false;
    if (smart_edit_->move_on_handle(p)) {
        if (editor->active())
            set_view_cursor(editor->cursor_at(p));
        else if (editor->hovered())
            set_view_cursor(editor->hovered()->cursor);
        return true;
    }
    if (!smart_edit_->selected_item() || !editor->target())
        return false;
    // While the item itself is being dragged, handles passing under the pointer must not catch it.
    if ((buttons & Qt::LeftButton) && editor->moving())
        return false;
    editor->update_hover(p);
    if (!editor->hovered())
        return false;
    set_view_cursor(editor->cursor_at(p));
    return true;
}

bool CanvasView::hover_selected_item(QMouseEvent* event, QPointF p)
{
    QGraphicsItem* selected = smart_edit_ ? smart_edit_->selected_item() : nullptr;
    if (!selected)
        return false;
    const bool text_case = editing_text_item() && dynamic_cast<QGraphicsTextItem*>(selected);
    // With the button held the move is taken wherever the pointer is, so a fast drag that leaves
    // the shape does not lose the item.
    if (event->buttons() & Qt::LeftButton) {
        if (item_move_drag_.active) {
            item_move_drag_.move(p);
            return true;
        }
        if (text_case) {
            viewport()->setCursor(Qt::IBeamCursor);
            QGraphicsView::mouseMoveEvent(event);
            return true;
        }
        // The controller hears of the move before the scene shifts the item, and the handles are
        // refreshed afterwards so that they follow it.
        smart_edit_->track_press_move(p);
        set_view_cursor(Qt::SizeAllCursor);
        QGraphicsView::mouseMoveEvent(event);
        refresh_handles();
        return true;
    }
    // Off the item, the caller goes on to the idle cursor.
    if (!selected->shape().contains(selected->mapFromScene(p)))
        return false;
    if (text_case) {
        QGraphicsView::mouseMoveEvent(event);
        return true;
    }
    if (forward_hover_to_scene(event))
        set_view_cursor(Qt::CrossCursor);
    return true;
}

// The base class delivers the hover and sets the cursors items bring along. True means that no
// enabled item at this point has a cursor of its own, so the caller may set one without
// overwriting it.
bool CanvasView::forward_hover_to_scene(QMouseEvent* event)
{
    QGraphicsView::mouseMoveEvent(event);
    for (QGraphicsItem* item : items(event->position().toPoint())) {
        if (item->isEnabled() && item->hasCursor())
            return false;
    }
    return true;
}

// An item that could be picked shows the cross; elsewhere the current tool's cursor returns.
void CanvasView::update_idle_cursor(QMouseEvent* event, QPointF p)
{
    const bool acceptable = smart_edit_ && smart_edit_->update_hover(p);
    if (!forward_hover_to_scene(event))
        return;
    if (acceptable)
        set_view_cursor(Qt::CrossCursor);
    else
        apply_tool_cursor();
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (torn_down_)
        return;
    CanvasHost* window = host();
    // The press went to the host, so its release is kept from the scene, which saw no matching
    // press.
    if (event->button() == Qt::RightButton && window && window->handles_right_click()) {
        event->accept();
        return;
    }
    const QPointF p = scene_point(event);
    if (text_move_drag_.dragging) {
        text_move_drag_.release();
        return;
    }
    if (region_drag_.dragging) {
        region_drag_.release();
        return;
    }
    if (drawing_press_.active) {
        drawing_press_.release(p);
        return;
    }
    // This drag began without telling the scene, so its release stays here as well.
    if (item_move_drag_.active) {
        item_move_drag_.finish(true);
        refresh_handles();
        event->accept();
        return;
    }
    if (smart_edit_->release_on_handle(p, event->button()))
        return;
    smart_edit_->release_on_item(event->button());
    refresh_handles();
    text_click_tracker_.release(event, p);
    QGraphicsView::mouseReleaseEvent(event);
}

void CanvasView::keyPressEvent(QKeyEvent* event)
{
    if (torn_down_)
        return;
    // A key between two clicks means they no longer form a double click.
    pending_press_.reset();
    if (editing_text_item()) {
        QGraphicsView::keyPressEvent(event);
        refresh_handles();
        return;
    }
    event->ignore(); // the window and its shortcuts see every key the canvas does not bind
}

// Composed text can change the size of the item being typed into, just like a key press, so the
// handles are refreshed here too.
void CanvasView::inputMethodEvent(QInputMethodEvent* event)
{
    if (torn_down_)
        return;
    pending_press_.reset();
    QGraphicsView::inputMethodEvent(event);
    refresh_handles();
}

void CanvasView::contextMenuEvent(QContextMenuEvent* event)
{
    if (torn_down_)
        return;
    CanvasHost* window = host();
    // The host already acted on the right press; passing this on could answer the same click a
    // second time.
    if (window && window->handles_right_click()) {
        event->accept();
        return;
    }
    QGraphicsView::contextMenuEvent(event);
}

void CanvasView::enterEvent(QEnterEvent* event)
{
    if (torn_down_)
        return;
    if (selection_confirmed()) {
        if (tool_cursor_->cursor())
            tool_cursor_->apply();
    } else {
        set_view_cursor(Qt::CrossCursor);
    }
    if (CanvasHost* window = host()) {
        if (MagnifierOverlay* magnifier = window->magnifier())
            magnifier->follow(QCursor::pos());
    }
    QGraphicsView::enterEvent(event);
}

void CanvasView::leaveEvent(QEvent* event)
{
    if (torn_down_)
        return;
    remove_app_filter();
    if (CanvasHost* window = host()) {
        if (MagnifierOverlay* magnifier = window->magnifier())
            magnifier->deactivate();
    }
    QGraphicsView::leaveEvent(event);
}

void CanvasView::showEvent(QShowEvent* event)
{
    if (torn_down_)
        return;
    QGraphicsView::showEvent(event);
    if (selection_confirmed())
        return;
    // Waits for the event loop, so the cross is set once showing is done. The guarded pointer
    // covers a view destroyed in between.
    QTimer::singleShot(0, this, [view = QPointer<CanvasView>(this)] {
        if (view)
            view->set_view_cursor(Qt::CrossCursor);
    });
}

void CanvasView::remove_app_filter()
{
    if (!app_filter_installed_)
        return;
    qApp->removeEventFilter(this);
    app_filter_installed_ = false;
}

// Watches the whole application for Ctrl and replays a mouse move when it goes down or up, so
// hovering answers to the key while the mouse rests. The key event itself is passed on.
bool CanvasView::eventFilter(QObject* watched, QEvent* event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control) {
        auto* key_event = static_cast<QKeyEvent*>(event);
        Qt::KeyboardModifiers modifiers = key_event->modifiers();
        // The modifiers of a key event may not count the key being pressed or released, so the
        // Ctrl bit is set or cleared by hand.
        if (event->type() == QEvent::KeyPress)
            modifiers |= Qt::ControlModifier;
        else
            modifiers &= ~Qt::ControlModifier;
        const bool idle = QApplication::mouseButtons() == Qt::NoButton;
        // The replayed move stores its modifiers, so key repeats and the same key delivered to
        // further objects compare equal and send nothing more. A held button blocks the replay,
        // which would report no buttons in the middle of a drag.
        if (!torn_down_ && scene_ && modifiers != last_modifiers_ && selection_confirmed() && idle) {
            const QPoint local = viewport()->mapFromGlobal(QCursor::pos());
            if (isVisible() && viewport()->rect().contains(local)) {
                QMouseEvent move(QEvent::MouseMove, local, QCursor::pos(), Qt::NoButton, Qt::NoButton, modifiers,
                                 QPointingDevice::primaryPointingDevice());
                mouseMoveEvent(&move);
            }
        }
    }
    return QGraphicsView::eventFilter(watched, event);
}

} // namespace velqa
