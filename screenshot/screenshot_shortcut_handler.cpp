/*
 * Turns key presses, middle clicks and toolbar button clicks into actions on the capture editor.
 * The command table does the choosing: it gets a snapshot of the editor's state and calls back
 * through the host methods, which pass the work to the window or to its scene, view, actions or
 * toolbar. A middle click tries its finishing action first and otherwise takes the path of a key.
 * The public entry points test window_ before any of this, and the host methods count on that.
 */
#include "screenshot/screenshot_shortcut_handler.h"

#include "canvas/canvas_host.h"
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/selection_model.h"
#include "canvas/tools/tool_controller.h"
#include "screenshot/action_tools.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar.h"
#include "ui/ui_scale_manager.h"
#include "ui/widget_helpers.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace velqa {

namespace {

// The keypad flag is dropped, so Ctrl with the keypad's 5 gives the same modifiers as Ctrl with
// the 5 of the main row.
Qt::KeyboardModifiers modifiers_of(const QInputEvent* event)
{
    return event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
}

} // namespace

// The reader holds settings by reference and button_face() calls it again later, so settings must
// outlive the handler. read_ has to stay declared before bindings_, which is built from it.
ScreenshotShortcutHandler::ScreenshotShortcutHandler(ScreenshotWindow* window, const ToolSettingsManager& settings)
    : window_(window), read_([&settings](const QString& id) { return settings.inapp_shortcut(id); }),
      bindings_(command_key_ids(screenshot_commands()), read_),
      cursor_move_keys_(cursor_move_keys(settings.inapp_cursor_move_mode()))
{
}

bool ScreenshotShortcutHandler::owns_widget(QWidget* widget)
{
    // The manager asks with an event's window: the editor's own lies around it.
    if (window_ && widget == window_->window())
        return true;
    // Children of the editor count as its own; a null widget skips the loop and is not owned.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w == window_)
            return true;
    return false;
}

// The visibility test also covers the time after end_session(), which hides the editor before its
// teardown.
bool ScreenshotShortcutHandler::is_active()
{
    // The editor's own dialogs (the save dialog) are modal to the editor only, and their keys
    // come here as keys of the editor's window: Escape there cancels the dialog, not the capture.
    return window_ && !window_->is_session_ended() && window_->isVisible() && !find_app_modal_window(window_);
}

// Fills in only what the window can tell; the fields that come from an event keep their defaults,
// as for a toolbar click. A text tool counts as waiting only while no text is being edited.
ScreenshotKeyState ScreenshotShortcutHandler::editor_state() const
{
    ScreenshotKeyState state;
    state.editing = window_->editing_text();
    const ToolController* tools = window_->scene() ? window_->scene()->tool_controller() : nullptr;
    state.text_tool_waiting = !state.editing && tools && tools->current_tool_id() == QLatin1String("text");
    state.confirmed = window_->scene() && window_->scene()->selection_model()->is_confirmed();
    MagnifierOverlay* magnifier = window_->magnifier();
    state.magnifier_on = magnifier && magnifier->should_show();
    state.translation_taken = hand_off_accepted(HandOff::ImageTranslation);
    state.recognition_taken = hand_off_accepted(HandOff::TextRecognition);
    return state;
}

ScreenshotKeyState ScreenshotShortcutHandler::key_state(QInputEvent* event) const
{
    ScreenshotKeyState state = editor_state();
    state.mouse = is_mouse_event(event);
    state.repeat = event_is_auto_repeat(event);
    state.modifiers = modifiers_of(event);
    // A key that moves no pointer is not in the hash and yields the step (0, 0).
    state.pointer_step = cursor_move_keys_.value(event_key(event));
    return state;
}

void ScreenshotShortcutHandler::run_button(const QString& button)
{
    if (window_)
        run_screenshot_button(*this, button, editor_state());
}

std::optional<CommandButtonFace> ScreenshotShortcutHandler::button_face(const QString& button) const
{
    if (!window_)
        return std::nullopt;
    return screenshot_button_face(button, editor_state(), read_);
}

bool ScreenshotShortcutHandler::handle_key(QInputEvent* event)
{
    if (!window_)
        return false;
    // The predicate ignores which setting it is asked about: it answers only whether this event's
    // key is a pointer-moving key.
    const CommandPress press = bindings_.press(
        event, [this, key = event_key(event)](SettingKeyId) { return cursor_move_keys_.contains(key); });
    return run_screenshot_key_commands(*this, press, key_state(event));
}

void ScreenshotShortcutHandler::close_session()
{
    // An active window tears itself down inside this call and detaches the handler, so window_ is
    // null on return. The handler itself is deleted on a later event loop turn, which keeps the
    // running call valid.
    window_->close_session();
}

void ScreenshotShortcutHandler::end_text_edit()
{
    CanvasView* view = window_->view();
    if (view && view->editing_text_item())
        view->end_text_edit(view->editing_text_item());
}

// Returns false, with nothing changed, unless the whole region can be confirmed.
bool ScreenshotShortcutHandler::restore_last_region()
{
    CanvasScene* scene = window_->scene();
    if (!scene)
        return false;
    // No tool controller counts as no tool chosen; with a drawing tool in hand the region is not
    // restored.
    const QString tool = scene->tool_controller() ? scene->tool_controller()->current_tool_id() : QString();
    if (!tool.isEmpty() && tool != QLatin1String("cursor"))
        return false;
    const std::optional<QRect> region = last_capture_region();
    if (!region)
        return false;
    const QRectF g = window_->desktop_geometry();
    const QRect desktop(static_cast<int>(round_half_even(g.x())), static_cast<int>(round_half_even(g.y())),
                        static_cast<int>(round_half_even(g.width())), static_cast<int>(round_half_even(g.height())));
    // The desktop may have changed since that capture. On a 1920x1080 desktop at (0, 0), a region
    // 200 wide starting at x = 1800 ends at 1999, past the last column 1919, and is refused rather
    // than clipped.
    if (!desktop.contains(*region))
        return false;
    scene->confirm_selection(QRectF(*region));
    return true;
}

void ScreenshotShortcutHandler::copy_selection()
{
    if (ActionTools* actions = window_->actions())
        actions->handle_copy();
}

void ScreenshotShortcutHandler::pin_selection()
{
    if (ActionTools* actions = window_->actions())
        actions->handle_pin(true);
}

void ScreenshotShortcutHandler::undo()
{
    CanvasScene* scene = window_->scene();
    if (scene && scene->undo_stack() && scene->undo_stack()->canUndo())
        scene->undo_stack()->undo();
}

void ScreenshotShortcutHandler::redo()
{
    CanvasScene* scene = window_->scene();
    if (scene && scene->undo_stack() && scene->undo_stack()->canRedo())
        scene->undo_stack()->redo();
}

void ScreenshotShortcutHandler::delete_current_item()
{
    CanvasView* view = window_->view();
    if (view && view->smart_edit())
        view->smart_edit()->delete_current_item(true);
}

void ScreenshotShortcutHandler::translate_selection()
{
    window_->start_screenshot_translate();
}

void ScreenshotShortcutHandler::recognize_text()
{
    if (ActionTools* actions = window_->actions())
        actions->handle_ocr();
}

void ScreenshotShortcutHandler::scan_code()
{
    if (ActionTools* actions = window_->actions())
        actions->handle_scan_code();
}

void ScreenshotShortcutHandler::start_long_screenshot()
{
    window_->start_long_screenshot();
}

void ScreenshotShortcutHandler::record_screen()
{
    window_->start_gif_recording();
}

void ScreenshotShortcutHandler::run_finishing_action(const QString& action)
{
    if (ActionTools* actions = window_->actions())
        actions->run_action(action);
}

void ScreenshotShortcutHandler::zoom_magnifier(int step)
{
    window_->magnifier()->zoom_step(step);
}

void ScreenshotShortcutHandler::choose_tool(const QString& tool)
{
    // The editor asks for its toolbar only after the first frame; a choice made without one is
    // dropped.
    if (Toolbar* toolbar = window_->toolbar())
        toolbar->set_current_tool(tool, false);
}

void ScreenshotShortcutHandler::move_pointer(QPoint step)
{
    // Steps add up from where the pointer is now: from (100, 50), a step of (1, 0) leads to (101,
    // 50).
    QCursor::setPos(QCursor::pos() + step);
}

void ScreenshotShortcutHandler::cycle_colour_format()
{
    // The callbacks are empty when the window has no magnifier, and again once its resources are
    // released.
    if (const auto& cycle = window_->magnifier_keys().cycle_color_format)
        cycle();
}

bool ScreenshotShortcutHandler::copy_colour()
{
    const auto& copy = window_->magnifier_keys().copy_color;
    return copy && copy();
}

bool ScreenshotShortcutHandler::handle_mouse(QInputEvent* event)
{
    if (!window_)
        return false;
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (mouse && mouse->button() == Qt::MiddleButton) {
        QString action = window_->mouse_action_for(QStringLiteral("middle"), mouse);
        // During text editing only "close" survives; another action is cleared and the click goes
        // on to handle_key().
        if (action != QLatin1String("close") && window_->view() && window_->view()->editing_text_item())
            action.clear();
        CanvasView* view = window_->view();
        if (!action.isEmpty() && view && window_->actions()) {
            // The event may have been sent to another widget, so the global position is mapped
            // into the view; a click outside it runs no finishing action.
            const QPoint at = view->mapFromGlobal(mouse->globalPosition().toPoint());
            if (view->rect().contains(at) && window_->actions()->run_action(action))
                return true;
        }
    }
    // Also reached when run_action() returns false; handle_key() tests window_ again, in case the
    // action ended the session.
    return handle_key(event);
}

void ScreenshotShortcutHandler::detach()
{
    // The window outlives this call until its deferred deletion, so the QPointer would not clear
    // itself in time.
    window_ = nullptr;
}

} // namespace velqa
