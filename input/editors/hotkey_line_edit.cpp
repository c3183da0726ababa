/*
 * Turns key presses and captured chords into the text of the hotkey field. Gaining focus registers
 * the handler and starts side-button and key capture in the shortcut manager; losing focus or
 * being destroyed undoes both. Plain presses arrive through keyPressEvent or the handler's
 * handle_key and meet in record_key, which builds the text or refuses the key. Hotkeys, side
 * buttons and captured keys reported by the manager skip record_key and are written directly.
 */
#include "input/editors/hotkey_line_edit.h"

#include "input/hotkey_text.h"
#include "input/inapp_binding_text.h"
#include "input/shortcut_manager.h"
#include "platform/global_hotkeys.h"
#include "platform/integration.h"
#include "ui/i18n.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

namespace velqa {
namespace {

constexpr const char* kHotkeyRefusalContext = "HotkeyEdit";
constexpr const char* kBareRefused =
    QT_TRANSLATE_NOOP("HotkeyEdit", "A global hotkey needs Ctrl, Alt, Shift or Win with this key.");

// The name of a non-modifier key as the recording writes it, or the empty text. A global hotkey
// is a key of the keyboard, whatever symbol the held modifiers give it (Qt reports Ctrl+Shift+8
// as "*" on a US layout, and no hotkey names that), so the platform's answer of which key it was
// comes first; Qt's key names what the platform cannot say.
QString recorded_key_label(const QKeyEvent* event)
{
    const std::optional<unsigned> own_key = platform::integration().global_hotkeys()->unshifted_virtual_key(
        event->nativeScanCode(), event->nativeVirtualKey());
    if (own_key) {
        // A key known to the platform but absent from this table falls through to Qt's names
        // below.
        const HotkeyKeyNames& names = hotkey_key_names();
        if (const auto it = names.key_to_name.constFind(static_cast<int>(*own_key)); it != names.key_to_name.constEnd())
            return it.value();
    }
    const int key = event->key();
    if (const auto it = key_display_names().constFind(key); it != key_display_names().constEnd())
        return it.value();
    // Relies on Qt numbering the function keys consecutively: Key_F5 - Key_F1 + 1 gives "F5".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    // PortableText does not depend on the interface language, so the recorded text does not
    // either.
    const QString portable = QKeySequence(key).toString(QKeySequence::PortableText);
    if (!portable.isEmpty())
        return portable;
    // The last resort may be empty; record_key then ignores the press.
    return event->text().toUpper();
}

} // namespace

QStringList hotkey_modifier_labels(Qt::KeyboardModifiers modifiers)
{
    return modifier_labels(modifiers, true);
}

// ---- the capture handler ----

bool HotkeyEditHandler::owns_widget(QWidget* window)
{
    return line_edit_ && line_edit_->window() == window;
}

bool HotkeyEditHandler::handle_key(QInputEvent* event)
{
    // The type test is what makes the cast valid. Other events are reported as handled too, but
    // record nothing.
    if (line_edit_ && event->type() == QEvent::KeyPress)
        line_edit_->record_key(static_cast<QKeyEvent*>(event));
    return true;
}

// One of this program's own hotkeys was pressed while recording. Its id is turned back into the
// chord's text, and the callback is left uncalled, so the hotkey's action is not run from here.
// True is returned even when no entry or text is found.
bool HotkeyEditHandler::handle_hotkey(int id, const std::function<void()>&)
{
    if (!line_edit_ || !line_edit_->manager())
        return true;
    if (const std::optional<HotkeyEntry> entry = line_edit_->manager()->hotkey_entry(id)) {
        if (const std::optional<QString> text = format_hotkey(entry->modifiers, entry->virtual_key))
            line_edit_->setText(*text);
    }
    return true;
}

bool HotkeyEditHandler::handle_mouse_hotkey(const QString& token, const std::function<void()>&)
{
    if (line_edit_)
        line_edit_->setText(token);
    return true;
}

bool HotkeyEditHandler::handle_captured_key(const QString& text)
{
    if (line_edit_)
        line_edit_->setText(text);
    return true;
}

// ---- the field ----

HotkeyLineEdit::HotkeyLineEdit(QWidget* parent, ShortcutManager* manager)
    : KeyChipLineEdit(parent), manager_(manager ? manager : ShortcutManager::instance()),
      capture_handler_(std::make_unique<HotkeyEditHandler>(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
}

HotkeyLineEdit::~HotkeyLineEdit()
{
    // The destructor body runs before the members are destroyed, so the handler is unregistered
    // while capture_handler_ still owns it.
    release_capture();
}

void HotkeyLineEdit::release_capture()
{
    // Cleared before the manager test, so is_active() turns false even when the manager is gone.
    capture_handler_->active = false;
    if (!manager_)
        return;
    manager_->unregister_handler(capture_handler_.get());
    // Pairs each begin with one end: after a focus-out has released the capture, the destructor's
    // call stops here.
    if (!capturing_)
        return;
    capturing_ = false;
    manager_->end_side_button_capture();
    manager_->end_key_capture();
}

void HotkeyLineEdit::focusInEvent(QFocusEvent* event)
{
    KeyChipLineEdit::focusInEvent(event);
    capture_handler_->active = true;
    if (!manager_)
        return;
    manager_->register_handler(capture_handler_.get());
    // A second focus-in without a focus-out between must not begin the captures twice, since
    // release_capture ends them once.
    if (capturing_)
        return;
    capturing_ = true;
    manager_->begin_side_button_capture();
    manager_->begin_key_capture();
}

void HotkeyLineEdit::focusOutEvent(QFocusEvent* event)
{
    // Capture ends first, so the handler is already inactive and unregistered when the abandoned
    // chord is restored.
    release_capture();
    restore_abandoned_chord(saved_text_);
    KeyChipLineEdit::focusOutEvent(event);
}

bool HotkeyLineEdit::event(QEvent* event)
{
    // A shortcut override that is taken ends here and does not reach the base class.
    return take_shortcut_override(event) || KeyChipLineEdit::event(event);
}

void HotkeyLineEdit::keyPressEvent(QKeyEvent* event)
{
    // The base class is not called, as a line edit would insert the typed character.
    record_key(event);
}

void HotkeyLineEdit::keyReleaseEvent(QKeyEvent* event)
{
    release_modifier(event->key(), hotkey_modifier_labels(modifiers_after(event)), saved_text_);
    KeyChipLineEdit::keyReleaseEvent(event);
}

void HotkeyLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    event->accept();
}

QVariant HotkeyLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled)
        return false;
    return KeyChipLineEdit::inputMethodQuery(query);
}

void HotkeyLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    KeyChipLineEdit::mouseReleaseEvent(event);
}

void HotkeyLineEdit::record_key(QKeyEvent* event)
{
    const int key = event->key();
    const QStringList mods = hotkey_modifier_labels(modifiers_after(event));
    // Accepted on every path, refused keys included; an ignored key event would travel on to the
    // parent widget.
    event->accept();
    // A modifier alone keeps the refusal on the badge, so the message can still be read while the
    // next chord is begun.
    if (!is_modifier_key(key))
        forget_refusal();
    // A global hotkey names no key of the keypad: recorded by its symbol it would be the main
    // row's key instead.
    if (is_keypad_key(event) && !is_modifier_key(key)) {
        refuse_key(keypad_refusal());
        return;
    }
    QString label;
    if (!is_modifier_key(key)) {
        label = recorded_key_label(event);
        if (label.isEmpty())
            return;
    }
    // Modifiers alone are shown as a chord in progress. With a key they complete it: "Ctrl" and
    // "Shift" with "K" become "ctrl+shift+k".
    if (!mods.isEmpty()) {
        if (label.isEmpty())
            show_held_modifiers(mods, saved_text_);
        else
            setText((mods + QStringList{label}).join(QLatin1Char('+')).toLower());
        return;
    }
    // Reached only without modifiers, so bare Backspace or Delete clears the field while
    // Ctrl+Delete is recorded as a chord.
    if (label.compare(QLatin1String("backspace"), Qt::CaseInsensitive) == 0 ||
        label.compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0) {
        setText(QString());
        return;
    }
    const QString bare = label.toLower();
    // Only Invalid is refused here. A bare key of another kind, even a reserved one, is written
    // and left to the editor's check to judge.
    if (classify_hotkey(bare) != HotkeyKind::Invalid)
        setText(bare);
    else
        refuse_key(velqa::tr(kBareRefused, kHotkeyRefusalContext));
}

} // namespace velqa
