#include "screenshot/screenshot_shortcut_handler.h"

#include "canvas/canvas_host.h"
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/selection_model.h"
#include "canvas/tools/tool_controller.h"
#include "input/shortcut_matching.h"
#include "screenshot/action_tools.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/screenshot_window.h"
#include "settings/action_tables.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar.h"
#include "ui/ui_scale_manager.h"
#include "ui/widget_helpers.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace velqa {

namespace {

const QStringList& bound_ids()
{
    static const QStringList ids = [] {
        QStringList list = {"inapp_confirm",        "inapp_pin",      "inapp_undo",
                            "inapp_redo",           "inapp_delete",   "inapp_restore_last_region",
                            "inapp_zoom_in",        "inapp_zoom_out", "inapp_translate",
                            "inapp_text_recognize", "inapp_save",     "inapp_quick_save",
                            "inapp_upload"};
        for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs())
            list << spec.settings_key;
        return list;
    }();
    return ids;
}

Qt::KeyboardModifiers modifiers_of(const QInputEvent* event)
{
    return event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
}

// Keys a text being typed into takes before any binding: it needs them to write and to move.
bool text_keeps(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_C || key == Qt::Key_D)
        return true;
    return (key == Qt::Key_Y || key == Qt::Key_Z) && modifiers == Qt::ControlModifier;
}

} // namespace

ScreenshotShortcutHandler::ScreenshotShortcutHandler(ScreenshotWindow* window, const ToolSettingsManager& settings)
    : window_(window)
{
    for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs())
        tool_shortcuts_.emplace_back(spec.settings_key, spec.tool);
    const InAppShortcutReader read = [&settings](const QString& id) { return settings.inapp_shortcut(id); };
    key_bindings_ = load_inapp_key_bindings(bound_ids(), read);
    middle_click_bindings_ = load_inapp_middle_click_bindings(bound_ids(), read);
    cursor_move_keys_ = cursor_move_keys(settings.inapp_cursor_move_mode());
}

bool ScreenshotShortcutHandler::owns_widget(QWidget* widget)
{
    // The manager asks with an event's window: the editor's own lies around it.
    if (window_ && widget == window_->window())
        return true;
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w == window_)
            return true;
    return false;
}

bool ScreenshotShortcutHandler::is_active()
{
    // The editor's own dialogs (the save dialog) are modal to the editor only, and their keys
    // come here as keys of the editor's window: Escape there cancels the dialog, not the capture.
    return window_ && !window_->is_session_ended() && window_->isVisible() && !find_app_modal_window(window_);
}

bool ScreenshotShortcutHandler::matches(QInputEvent* event, const QString& id) const
{
    return shortcut_matches(event, id, key_bindings_, middle_click_bindings_);
}

bool ScreenshotShortcutHandler::confirmed() const
{
    return window_->scene() && window_->scene()->selection_model()->is_confirmed();
}

bool ScreenshotShortcutHandler::magnifier_on() const
{
    MagnifierOverlay* magnifier = window_->magnifier();
    return magnifier && magnifier->should_show();
}

bool ScreenshotShortcutHandler::restore_last_region()
{
    CanvasScene* scene = window_->scene();
    if (!scene)
        return false;
    const QString tool = scene->tool_controller() ? scene->tool_controller()->current_tool_id() : QString();
    if (!tool.isEmpty() && tool != QLatin1String("cursor"))
        return false;
    const std::optional<QRect> region = last_capture_region();
    if (!region)
        return false;
    const QRectF g = window_->desktop_geometry();
    const QRect desktop(static_cast<int>(round_half_even(g.x())), static_cast<int>(round_half_even(g.y())),
                        static_cast<int>(round_half_even(g.width())), static_cast<int>(round_half_even(g.height())));
    if (!desktop.contains(*region))
        return false;
    scene->confirm_selection(QRectF(*region));
    return true;
}

bool ScreenshotShortcutHandler::run_finishing_key(QInputEvent* event, bool repeat)
{
    static const std::pair<const char*, const char*> keys[] = {
        {"inapp_save", "save"}, {"inapp_quick_save", "quick_save"}, {"inapp_upload", "upload"}};
    for (const auto& [id, action] : keys) {
        if (!matches(event, QLatin1String(id)))
            continue;
        if (!repeat && window_->actions())
            window_->actions()->run_action(QLatin1String(action));
        return true;
    }
    return false;
}

bool ScreenshotShortcutHandler::switch_tool(QInputEvent* event, bool repeat)
{
    for (const auto& [key, tool] : tool_shortcuts_) {
        if (!matches(event, key))
            continue;
        if (!repeat)
            if (Toolbar* toolbar = window_->toolbar())
                toolbar->set_current_tool(tool, false);
        return true;
    }
    return false;
}

bool ScreenshotShortcutHandler::move_cursor(int key, Qt::KeyboardModifiers modifiers)
{
    const auto step = cursor_move_keys_.constFind(key);
    if (step == cursor_move_keys_.constEnd() || modifiers != Qt::NoModifier)
        return false;
    QCursor::setPos(QCursor::pos() + *step);
    return true;
}

bool ScreenshotShortcutHandler::handle_key(QInputEvent* event)
{
    if (!window_)
        return false;
    const int key = event_key(event);
    const Qt::KeyboardModifiers modifiers = modifiers_of(event);
    const bool repeat = event_is_auto_repeat(event);
    const bool editing = window_->editing_text();
    CanvasView* view = window_->view();
    CanvasScene* scene = window_->scene();
    ActionTools* actions = window_->actions();

    if (editing && !is_mouse_event(event)) {
        if (key == Qt::Key_Escape) {
            if (view && view->editing_text_item())
                view->end_text_edit(view->editing_text_item());
            return true;
        }
        // A letter, with or without Shift, is text: closing the editor on it would lose the work.
        if (text_keeps(key, modifiers) || !(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
    }
    if (key == Qt::Key_Escape) {
        window_->close_session();
        return true;
    }
    if (matches(event, QStringLiteral("inapp_restore_last_region")) && restore_last_region())
        return true;
    if (matches(event, QStringLiteral("inapp_confirm")) && confirmed()) {
        if (actions)
            actions->handle_copy();
        return true;
    }
    if (matches(event, QStringLiteral("inapp_pin")) && confirmed()) {
        if (actions)
            actions->handle_pin(true);
        return true;
    }
    if (matches(event, QStringLiteral("inapp_undo"))) {
        if (scene && scene->undo_stack() && scene->undo_stack()->canUndo())
            scene->undo_stack()->undo();
        return true;
    }
    if (matches(event, QStringLiteral("inapp_redo"))) {
        if (scene && scene->undo_stack() && scene->undo_stack()->canRedo())
            scene->undo_stack()->redo();
        return true;
    }
    if (matches(event, QStringLiteral("inapp_delete")) && !editing) {
        if (view && view->smart_edit())
            view->smart_edit()->delete_current_item(false, true);
        return true;
    }
    // The keys of a hand-off nothing receives are left free, like their hidden buttons.
    if (matches(event, QStringLiteral("inapp_translate")) && confirmed() &&
        hand_off_accepted(HandOff::ImageTranslation)) {
        if (Toolbar* toolbar = window_->toolbar())
            emit toolbar->screenshot_translate_clicked();
        return true;
    }
    if (matches(event, QStringLiteral("inapp_text_recognize")) && confirmed() &&
        hand_off_accepted(HandOff::TextRecognition)) {
        if (Toolbar* toolbar = window_->toolbar())
            emit toolbar->text_recognize_clicked();
        return true;
    }
    if (confirmed() && run_finishing_key(event, repeat))
        return true;
    if (magnifier_on()) {
        if (matches(event, QStringLiteral("inapp_zoom_in"))) {
            window_->magnifier()->zoom_step(1);
            return true;
        }
        if (matches(event, QStringLiteral("inapp_zoom_out"))) {
            window_->magnifier()->zoom_step(-1);
            return true;
        }
    }
    if (!editing) {
        if (confirmed() && switch_tool(event, repeat))
            return true;
        if (move_cursor(key, modifiers))
            return true;
    }
    const ScreenshotWindow::MagnifierKeys& magnifier = window_->magnifier_keys();
    if (key == Qt::Key_Shift && !repeat && magnifier_on()) {
        if (magnifier.cycle_color_format)
            magnifier.cycle_color_format();
        return true;
    }
    if (key == Qt::Key_C && modifiers == Qt::NoModifier && magnifier_on() && magnifier.copy_color &&
        magnifier.copy_color()) {
        window_->close_session();
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && confirmed()) {
        if (!repeat && actions)
            actions->handle_copy();
        return true;
    }
    return false;
}

bool ScreenshotShortcutHandler::handle_mouse(QInputEvent* event)
{
    if (!window_)
        return false;
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (mouse && mouse->button() == Qt::MiddleButton) {
        QString action = window_->mouse_action_for(QStringLiteral("middle"), mouse);
        if (action != QLatin1String("close") && window_->view() && window_->view()->editing_text_item())
            action.clear();
        CanvasView* view = window_->view();
        if (!action.isEmpty() && view && window_->actions()) {
            const QPoint at = view->mapFromGlobal(mouse->globalPosition().toPoint());
            if (view->rect().contains(at) && window_->actions()->run_action(action))
                return true;
        }
    }
    return handle_key(event);
}

} // namespace velqa
