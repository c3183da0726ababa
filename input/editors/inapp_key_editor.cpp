/*
 * Records a binding text such as "ctrl+z" from key presses, or from a middle click, on a focused
 * read-only field. A key press passes through event(), which claims shortcut overrides and Tab,
 * and reaches keyPressEvent(), which shows held modifiers, refuses or ignores the key, clears the
 * field or writes the finished text. A text ending in "+" marks an unfinished chord; saved_text_
 * holds what it replaced, and a modifier release, Escape or loss of focus puts that back.
 */
#include "input/editors/inapp_key_editor.h"

#include "input/inapp_binding_text.h"
#include "ui/i18n.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QSet>

#include <algorithm>

namespace velqa {

namespace {

constexpr const char* kRefusalContext = "HotkeyEdit";
constexpr const char* kPlusRefused =
    QT_TRANSLATE_NOOP("HotkeyEdit", "The + key can't be recorded: + joins the keys of a shortcut.");

} // namespace

QStringList inapp_modifier_labels(Qt::KeyboardModifiers modifiers)
{
    return modifier_labels(modifiers, false);
}

QString inapp_key_label(int key)
{
    if (const auto it = key_display_names().constFind(key); it != key_display_names().constEnd())
        return it.value();
    // Relies on Qt numbering the function keys consecutively: Key_F5 is Key_F1 + 4, which gives
    // "F5".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

bool is_text_editing_key(const QKeyEvent* event)
{
    // Ctrl or Alt turns an editing key into a command, so Ctrl+Left gives false while Shift+Left
    // still gives true.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString text = event->text();
    // The empty check matters because all_of is true for an empty range: a key that produces no
    // text would otherwise count as printable.
    if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); }))
        return true;
    static const QSet<int> editing_keys = {Qt::Key_Left, Qt::Key_Right,  Qt::Key_Up,       Qt::Key_Down,  Qt::Key_Home,
                                           Qt::Key_End,  Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Delete};
    return editing_keys.contains(event->key());
}

InAppKeyEdit::InAppKeyEdit(QWidget* parent, bool capture_middle_click, bool allow_text_keys)
    : KeyChipLineEdit(parent), capture_middle_click_(capture_middle_click), allow_text_keys_(allow_text_keys)
{
    // The shortcut manager leaves middle-button presses on this field to it.
    setProperty("_captures_inapp_mouse_shortcut", true);
    // Read-only keeps the line edit from inserting typed characters itself; the handlers still
    // write through setText().
    setReadOnly(true);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::StrongFocus);
}

InAppKeyEdit::~InAppKeyEdit() = default;

bool InAppKeyEdit::event(QEvent* event)
{
    if (take_shortcut_override(event))
        return true;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // QWidget::event() would use Tab and Backtab to move the focus before keyPressEvent() saw
        // them, so they are handed over here and can be recorded.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return KeyChipLineEdit::event(event);
}

void InAppKeyEdit::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    const int key = event->key();
    // Escape is never a binding: it ends the recording and leaves the key the field had, as a
    // global hotkey field does; the clear button and Backspace empty it.
    if (key == Qt::Key_Escape) {
        restore_abandoned_chord(saved_text_);
        clearFocus();
        return;
    }
    const QStringList mods = inapp_modifier_labels(modifiers_after(event));
    if (!is_modifier_key(key))
        forget_refusal();
    if (is_modifier_key(key)) {
        // Meta has no label here, so pressing it alone leaves the text untouched instead of
        // replacing it with a bare "+".
        if (!mods.isEmpty())
            show_held_modifiers(mods, saved_text_);
        return;
    }
    // Only a bare Backspace clears; Ctrl+Backspace falls through and is recorded.
    if (key == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier) {
        setText(QString());
        return;
    }
    // The binding text has no names for the keypad's keys (its Enter is "enter" itself), and its
    // "+" joins the keys: recorded, they would read as other keys or as a chord still to come.
    if (is_keypad_key(event) && key != Qt::Key_Enter) {
        refuse_key(keypad_refusal());
        return;
    }
    if (key == Qt::Key_Plus) {
        refuse_key(velqa::tr(kPlusRefused, kRefusalContext));
        return;
    }
    // Ignored without a refusal. After Shift+A the field still shows "shift+", and releasing Shift
    // brings the saved text back.
    if (!allow_text_keys_ && is_text_editing_key(event))
        return;
    const QString label = inapp_key_label(key);
    if (!label.isEmpty())
        setText((mods + QStringList{label}).join(QLatin1Char('+')).toLower());
}

void InAppKeyEdit::keyReleaseEvent(QKeyEvent* event)
{
    // After a finished chord such as "ctrl+z" the text no longer ends in "+", so letting go of
    // Ctrl changes nothing.
    release_modifier(event->key(), inapp_modifier_labels(modifiers_after(event)), saved_text_);
    KeyChipLineEdit::keyReleaseEvent(event);
}

void InAppKeyEdit::focusOutEvent(QFocusEvent* event)
{
    // Once the focus is gone the modifier's release may never arrive here, and "ctrl+" would stay
    // behind as the field's text.
    restore_abandoned_chord(saved_text_);
    KeyChipLineEdit::focusOutEvent(event);
}

void InAppKeyEdit::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go to the base class, which handles the clear button.
    if (event->button() != Qt::MiddleButton || !capture_middle_click_) {
        KeyChipLineEdit::mousePressEvent(event);
        return;
    }
    event->accept();
    setFocus(Qt::MouseFocusReason);
    const QStringList mods = inapp_modifier_labels(event->modifiers());
    setText((mods + QStringList{QStringLiteral("mousemiddle")}).join(QLatin1Char('+')).toLower());
}

} // namespace velqa
