/*
 * Decides which pin a shortcut is meant for and runs the matching command on it. Key and mouse
 * events both end in a handler's handle_key(), which asks the controller for the target pin and
 * gives up unless the pin's drawing mode is the one it serves, so the two handlers do not compete
 * for a pin. reload_bindings() fills both from the same reader, while the zoom keys look up the
 * mouse bindings at each press. Pins are held as QPointers: a destroyed one turns null in the list
 * and is skipped or removed.
 */
#include "pin/pin_shortcut_controller.h"

#include "core/code_points.h"
#include "core/logger.h"
#include "input/shortcut_manager.h"
#include "input/shortcut_matching.h"
#include "pin/pin_commands.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "settings/action_tables.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar.h"
#include "translation_ui/smart_translation_controller.h"
#include "ui/widget_helpers.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>

#include <vector>

namespace velqa {

namespace {

// Set by instance(), so that current() can look without creating the controller.
PinShortcutController* g_controller = nullptr;

bool is_key_press(const QInputEvent* event)
{
    return event->type() == QEvent::KeyPress;
}

bool is_escape(const QInputEvent* event)
{
    return is_key_press(event) && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

constexpr int ZOOM_KEY_STEP = 120;

// "+", "-" and "=" stand in for the wheel with the wheel bindings' modifiers.
bool handle_zoom_key(PinWindow& pin, QKeyEvent* event)
{
    const QString text = event->text();
    if (text != QLatin1String("+") && text != QLatin1String("-") && text != QLatin1String("="))
        return false;
    // A modal window other than the pin itself blocks the zoom keys, and so does the thumbnail
    // mode.
    if (QWidget* modal = find_app_modal_window(&pin); (modal && modal != &pin) || pin.context().modes.thumbnail)
        return false;
    // Other modifier bits, such as the keypad's, are masked out, since the comparison below is for
    // equality.
    const int modifiers = static_cast<int>(
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier));
    // Typing "+" may itself need Shift, so it is also tried without: Ctrl+Shift with "+" tries
    // Ctrl+Shift first, then Ctrl alone. If Shift is not held, both candidates are equal and the
    // second changes nothing.
    std::vector<int> candidates{modifiers};
    if (text == QLatin1String("+"))
        candidates.push_back(modifiers & ~static_cast<int>(Qt::ShiftModifier));
    // "-" gives -120, while "+" and "=" give 120.
    const int direction = text == QLatin1String("-") ? -ZOOM_KEY_STEP : ZOOM_KEY_STEP;
    for (const int candidate : candidates)
        for (const char* id : {"zoom", "fine_zoom", "opacity"}) {
            const QString binding =
                ToolSettingsManager::mouse_pin_binding(pin.context().settings, QString::fromLatin1(id));
            // The first match wins: if two actions share the same modifiers, zoom goes before
            // fine_zoom and that before opacity.
            if (!binding.isEmpty() && binding_modifiers(binding) == candidate) {
                pin.apply_wheel_action(QString::fromLatin1(id), direction);
                return true;
            }
        }
    return false;
}

} // namespace

const QStringList& pin_shortcut_ids()
{
    // Built on the first call and kept, so the returned reference stays valid and later calls cost
    // nothing.
    static const QStringList ids = [] {
        QStringList list = command_key_ids(pin_commands());
        for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs())
            list << spec.settings_key;
        return list;
    }();
    return ids;
}

// ---- handlers ----------------------------------------------------------------------------------

bool PinHandlerBase::handle_hotkey(int, const std::function<void()>& action)
{
    // The hotkey is known by the type stored in the std::function, not by its id. target() gives
    // null for any other callable, including a lambda wrapped around this type.
    const auto* hotkey = action.target<SelectionTranslationHotkey>();
    if (!hotkey || !hotkey->translator)
        return false;
    // There is no input event to pass, so the choice rests on the dispatch widget, the active pin
    // and the pointer.
    PinWindow* pin = controller_.target_pin(nullptr);
    const QString text = pin ? pin->context().ocr->selected_text() : QString();
    if (text.isEmpty())
        return false;
    try {
        hotkey->translator->translate_selection(text);
    } catch (const std::exception& e) {
        log_error({"钉图 OCR 选区翻译失败: {e}", {{"e", QString::fromUtf8(e.what())}}}, "PinShortcut");
        // After a failure the hotkey counts as not handled, the same as with no selected text.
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
    // The fresh bindings must come first; loading them after the next call would bring the middle
    // click back.
    bindings_ = CommandBindings(pin_shortcut_ids(), read);
    // A middle-button size reset is the pin's own mouse action, whose default follows this key.
    bindings_.forget_middle_click(SettingKeyId::inapp_pin_reset_size);
}

bool PinHandlerBase::blocked_by_modal_or_popup(QInputEvent* event)
{
    // Mouse events pass even while a modal window or popup is open; the block is for key presses.
    if (!is_key_press(event))
        return false;
    const QWidget* active = QApplication::activeWindow();
    return (active && active->windowModality() != Qt::NonModal) || QApplication::activePopupWidget();
}

bool PinHandlerBase::run_keys(PinWindow& pin, QInputEvent* event, unsigned scope) const
{
    return run_pin_key_commands(pin.parts(), scope, bindings_.press(event));
}

bool PinNormalShortcutHandler::handle_key(QInputEvent* event)
{
    if (blocked_by_modal_or_popup(event))
        return false;
    PinWindow* pin = controller_.target_pin(event);
    if (!pin || pin->context().modes.drawing)
        return false;
    // The order sets precedence: a common command bound to "+" wins over zooming, and zooming wins
    // over a command of the normal scope.
    if (run_keys(*pin, event, pin_key_scope::common))
        return true;
    if (is_key_press(event) && handle_zoom_key(*pin, static_cast<QKeyEvent*>(event)))
        return true;
    if (run_keys(*pin, event, pin_key_scope::normal))
        return true;
    // Commands bound to Escape have had their turn by now. From here the key is consumed, even
    // when the lock refuses to close the pin.
    if (!is_escape(event))
        return false;
    // Escape takes back a selection of the recognised text before it closes the pin.
    if (!pin->context().ocr->clear_selection() && !pin->context().lock_refuses(QStringLiteral("key_close")))
        pin->close_pin();
    return true;
}

bool PinEditShortcutHandler::handle_key(QInputEvent* event)
{
    if (blocked_by_modal_or_popup(event))
        return false;
    PinWindow* pin = controller_.target_pin(event);
    if (!pin || !pin->context().modes.drawing)
        return false;
    if (run_keys(*pin, event, pin_key_scope::common))
        return true;
    // Escape is tested before the edit scope, so an edit command bound to it is not reached. With
    // text selected, the first press clears the selection and the next leaves annotation mode.
    if (is_escape(event)) {
        if (!pin->context().ocr->clear_selection())
            pin->context().leave_annotation_mode();
        return true;
    }
    if (run_keys(*pin, event, pin_key_scope::edit))
        return true;
    // Tools come last, so a command sharing a tool's key takes precedence.
    for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs()) {
        if (!bindings_.matches(event, spec.settings_key))
            continue;
        // A held key is still consumed, but its repeats do not set the tool again.
        if (!event_is_auto_repeat(event))
            if (Toolbar* toolbar = pin->context().toolbar)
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
    // The manager receives raw pointers while the controller keeps ownership, so the handlers must
    // live as long as they are registered.
    ShortcutManager::instance()->register_handler(edit_handler_.get());
    ShortcutManager::instance()->register_handler(normal_handler_.get());
}

void PinShortcutController::register_pin(PinWindow* pin)
{
    if (!pin)
        return;
    // Registering a pin again keeps its old place, which matters because the order decides between
    // overlapping pins.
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
        if (entry && !entry->context().modes.closing)
            live.append(entry);
    return live;
}

PinWindow* PinShortcutController::pin_of_widget(QWidget* widget) const
{
    if (!widget)
        return nullptr;
    for (PinWindow* pin : pins()) {
        // The toolbar is compared directly, as it need not be a child of the pin. The parent walk
        // also crosses window borders, so a dialog parented to a pin belongs to it.
        if (pin->context().toolbar && widget == pin->context().toolbar)
            return pin;
        for (QWidget* w = widget; w; w = w->parentWidget())
            if (w == pin)
                return pin;
    }
    return nullptr;
}

PinWindow* PinShortcutController::target_pin(QInputEvent* event)
{
    // A dispatch widget settles the matter: if it belongs to no pin, or to a click-through one,
    // the answer is null with no fallback to the pointer.
    if (QWidget* widget = ShortcutManager::instance()->dispatch_widget()) {
        PinWindow* pin = pin_of_widget(widget);
        return pin && !pin->context().modes.click_through ? pin : nullptr;
    }
    // Mouse events go by the pointer alone. With a capture window open, pin_under_cursor() returns
    // null, so no pin is targeted.
    if ((event && is_mouse_event(event)) || PinManager::instance()->has_capture_window())
        return pin_under_cursor();
    // For keys the active pin goes before the one under the pointer, which serves when no pin is
    // active or the active one is click-through.
    for (PinWindow* pin : pins()) {
        if (!pin->context().is_active())
            continue;
        return pin->context().modes.click_through ? pin_under_cursor() : pin;
    }
    return pin_under_cursor();
}

PinWindow* PinShortcutController::pin_under_cursor()
{
    if (PinManager::instance()->has_capture_window())
        return nullptr;
    // Dropping null and closing entries first lets the loop below use each pointer unchecked.
    pins_.removeIf([](const QPointer<PinWindow>& entry) { return entry.isNull() || entry->context().modes.closing; });
    const QPoint cursor = QCursor::pos();
    // Walks from the latest registered pin back: where A and then B were registered and overlap
    // under the pointer, B is found. A click-through pin is passed over in favour of one
    // registered earlier.
    for (auto it = pins_.crbegin(); it != pins_.crend(); ++it) {
        PinWindow* pin = *it;
        if (pin->geometry().contains(cursor) && !pin->context().modes.click_through)
            return pin;
    }
    return nullptr;
}

} // namespace velqa
