#include "pin/pin_shortcut_controller.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/pin_canvas.h"
#include "core/code_points.h"
#include "core/logger.h"
#include "input/shortcut_manager.h"
#include "input/shortcut_matching.h"
#include "pin/pin_manager.h"
#include "pin/pin_output.h"
#include "pin/pin_recognised_text.h"
#include "pin/pin_window.h"
#include "settings/action_tables.h"
#include "toolbar/toolbar.h"
#include "translation_ui/smart_translation_controller.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>

namespace velqa {

namespace {

PinShortcutController* g_controller = nullptr;

bool is_key_press(const QInputEvent* event)
{
    return event->type() == QEvent::KeyPress;
}

bool is_escape(const QInputEvent* event)
{
    return is_key_press(event) && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

} // namespace

const QStringList& pin_shortcut_ids()
{
    static const QStringList ids = [] {
        QStringList list = {
            "inapp_copy_pin",       "inapp_copy_pin_text",        "inapp_pin_reset_size", "inapp_thumbnail",
            "inapp_toggle_toolbar", "inapp_pin_hide_annotations", "inapp_delete",         "inapp_pin_lock",
            "inapp_pin_text_mode",  "inapp_pin_text_selection",   "inapp_undo",           "inapp_redo",
            "inapp_save",           "inapp_quick_save",           "inapp_upload"};
        for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs())
            list << spec.settings_key;
        return list;
    }();
    return ids;
}

// ---- handlers ----------------------------------------------------------------------------------

bool PinHandlerBase::handle_hotkey(int, const std::function<void()>& action)
{
    const auto* hotkey = action.target<SelectionTranslationHotkey>();
    if (!hotkey || !hotkey->translator)
        return false;
    PinWindow* pin = controller_.target_pin(nullptr);
    const QString text = pin ? pin->recognition().selected_text() : QString();
    if (text.isEmpty())
        return false;
    try {
        hotkey->translator->translate_selection(text);
    } catch (const std::exception& e) {
        log_error({"钉图 OCR 选区翻译失败: {e}", {{"e", QString::fromUtf8(e.what())}}}, "PinShortcut");
        return false;
    }
    log_info({"钉图 OCR 选区已直接送入翻译: {count} 字符", {{"count", code_point_count(text)}}}, "PinShortcut");
    return true;
}

bool PinHandlerBase::owns_widget(QWidget* widget)
{
    return controller_.pin_of_widget(widget) != nullptr;
}

void PinHandlerBase::reload_bindings(const InAppShortcutReader& read)
{
    key_bindings_ = load_inapp_key_bindings(pin_shortcut_ids(), read);
    middle_bindings_ = load_inapp_middle_click_bindings(pin_shortcut_ids(), read);
    // A middle-button size reset is the pin's own mouse action, whose default follows this key.
    middle_bindings_.remove(QStringLiteral("inapp_pin_reset_size"));
}

bool PinHandlerBase::matches(QInputEvent* event, const QString& id) const
{
    return shortcut_matches(event, id, key_bindings_, middle_bindings_);
}

bool PinHandlerBase::blocked_by_modal_or_popup(QInputEvent* event)
{
    if (!is_key_press(event))
        return false;
    const QWidget* active = QApplication::activeWindow();
    return (active && active->windowModality() != Qt::NonModal) || QApplication::activePopupWidget();
}

bool PinHandlerBase::handle_common_key(PinWindow& pin, QInputEvent* event)
{
    if (matches(event, QStringLiteral("inapp_copy_pin"))) {
        if (!pin.recognition().copy_selection())
            pin.output().copy_content();
        return true;
    }
    if (matches(event, QStringLiteral("inapp_copy_pin_text"))) {
        pin.recognition().copy_all_text();
        return true;
    }
    if (matches(event, QStringLiteral("inapp_toggle_toolbar"))) {
        pin.toggle_toolbar();
        return true;
    }
    if (matches(event, QStringLiteral("inapp_pin_text_selection"))) {
        pin.recognition().toggle_selection();
        return true;
    }
    if (matches(event, QStringLiteral("inapp_pin_hide_annotations"))) {
        pin.toggle_annotations_hidden();
        return true;
    }
    if (matches(event, QStringLiteral("inapp_pin_reset_size"))) {
        if (pin.in_thumbnail_mode())
            return false;
        if (pin.lock_blocks(QStringLiteral("move")))
            pin.show_lock_hint();
        else
            pin.reset_size();
        return true;
    }
    const bool undo = matches(event, QStringLiteral("inapp_undo"));
    if (undo || matches(event, QStringLiteral("inapp_redo"))) {
        CommandUndoStack* stack = pin.canvas() ? pin.canvas()->undo_stack() : nullptr;
        if (!stack || pin.in_thumbnail_mode())
            return false;
        if (undo)
            stack->undo();
        else
            stack->redo();
        return true;
    }
    return false;
}

bool PinNormalShortcutHandler::handle_key(QInputEvent* event)
{
    if (blocked_by_modal_or_popup(event))
        return false;
    PinWindow* pin = controller_.target_pin(event);
    if (!pin || pin->drawing_active())
        return false;
    if (handle_common_key(*pin, event))
        return true;
    if (is_key_press(event) && pin->handle_zoom_key(static_cast<QKeyEvent*>(event)))
        return true;
    if (matches(event, QStringLiteral("inapp_pin_lock"))) {
        pin->toggle_lock();
        return true;
    }
    if (matches(event, QStringLiteral("inapp_thumbnail"))) {
        if (pin->lock_blocks(QStringLiteral("move")))
            pin->show_lock_hint();
        else
            pin->toggle_thumbnail();
        return true;
    }
    if (!is_escape(event))
        return false;
    pin->request_close(QStringLiteral("key_close"));
    return true;
}

bool PinEditShortcutHandler::handle_key(QInputEvent* event)
{
    if (blocked_by_modal_or_popup(event))
        return false;
    PinWindow* pin = controller_.target_pin(event);
    if (!pin || !pin->drawing_active())
        return false;
    if (handle_common_key(*pin, event))
        return true;
    if (is_escape(event)) {
        pin->leave_annotation_mode();
        return true;
    }
    if (matches(event, QStringLiteral("inapp_delete"))) {
        CanvasView* view = pin->canvas_view();
        if (view && view->scene() && view->smart_edit())
            view->smart_edit()->delete_current_item(false, true);
        return true;
    }
    for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs()) {
        if (!matches(event, spec.settings_key))
            continue;
        if (!event_is_auto_repeat(event))
            if (Toolbar* toolbar = pin->toolbar())
                toolbar->set_current_tool(spec.tool, false);
        return true;
    }
    return false;
}

// ---- controller --------------------------------------------------------------------------------

PinShortcutController* PinShortcutController::instance()
{
    static PinShortcutController* controller = [] {
        g_controller = new PinShortcutController();
        return g_controller;
    }();
    return controller;
}

PinShortcutController* PinShortcutController::current()
{
    return g_controller;
}

PinShortcutController::PinShortcutController()
    : edit_handler_(std::make_unique<PinEditShortcutHandler>(*this)),
      normal_handler_(std::make_unique<PinNormalShortcutHandler>(*this))
{
    ShortcutManager::instance()->register_handler(edit_handler_.get());
    ShortcutManager::instance()->register_handler(normal_handler_.get());
}

void PinShortcutController::register_pin(PinWindow* pin)
{
    if (!pin)
        return;
    for (const QPointer<PinWindow>& entry : pins_)
        if (entry == pin)
            return;
    pins_.append(pin);
}

void PinShortcutController::unregister_pin(PinWindow* pin)
{
    pins_.removeIf([pin](const QPointer<PinWindow>& entry) { return entry.isNull() || entry == pin; });
}

void PinShortcutController::reload_bindings(const InAppShortcutReader& read)
{
    edit_handler_->reload_bindings(read);
    normal_handler_->reload_bindings(read);
    bindings_loaded_ = true;
}

QList<PinWindow*> PinShortcutController::pins() const
{
    QList<PinWindow*> live;
    for (const QPointer<PinWindow>& entry : pins_)
        if (entry && !entry->is_closing())
            live.append(entry);
    return live;
}

PinWindow* PinShortcutController::pin_of_widget(QWidget* widget) const
{
    if (!widget)
        return nullptr;
    for (PinWindow* pin : pins()) {
        if (pin->toolbar() && widget == pin->toolbar())
            return pin;
        for (QWidget* w = widget; w; w = w->parentWidget())
            if (w == pin)
                return pin;
    }
    return nullptr;
}

PinWindow* PinShortcutController::target_pin(QInputEvent* event)
{
    if (QWidget* widget = ShortcutManager::instance()->dispatch_widget()) {
        PinWindow* pin = pin_of_widget(widget);
        return pin && !pin->is_click_through() ? pin : nullptr;
    }
    if ((event && is_mouse_event(event)) || PinManager::instance()->has_capture_window())
        return pin_under_cursor();
    for (PinWindow* pin : pins()) {
        if (!pin->is_active_pin())
            continue;
        return pin->is_click_through() ? pin_under_cursor() : pin;
    }
    return pin_under_cursor();
}

PinWindow* PinShortcutController::pin_under_cursor()
{
    if (PinManager::instance()->has_capture_window())
        return nullptr;
    pins_.removeIf([](const QPointer<PinWindow>& entry) { return entry.isNull() || entry->is_closing(); });
    const QPoint cursor = QCursor::pos();
    for (auto it = pins_.crbegin(); it != pins_.crend(); ++it) {
        PinWindow* pin = *it;
        if (pin->geometry().contains(cursor) && !pin->is_click_through())
            return pin;
    }
    return nullptr;
}

} // namespace velqa
