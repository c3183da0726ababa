// The painted labels of binding texts and the key rules of the editors' recording.

#include "input/editors/inapp_key_editor.h"
#include "input/editors/key_chip_line_edit.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace velqa {
namespace {

// Checks how a stored binding text is split into the labels that are painted, and when a plus
// counts as a key.
TEST(KeyChipParts, LabelsFollowTheTokenRules)
{
    struct Case {
        const char* text;
        QStringList labels;
        bool trailing_plus;
    };
    // A plus at the end means a chord still waiting for its key, so "ctrl+shift+" has two labels
    // and a trailing plus. In "ctrl++" the first plus joins and the second is the key. Case and
    // outer blanks do not matter, and a name without a label of its own, such as "control", is
    // only capitalised.
    const Case cases[] = {
        {"ctrl+shift+c", {"Ctrl", "Shift", "C"}, false},
        {"win+v", {"Win", "V"}, false},
        {"meta+x", {"Win", "X"}, false},
        {"ctrl+mousemiddle", {"Ctrl", "Middle"}, false},
        {"mouseback", {"Mouse Back"}, false},
        {"mouseforward", {"Mouse Forward"}, false},
        {"ctrl+shift+", {"Ctrl", "Shift"}, true},
        {"ctrl++", {"Ctrl", "+"}, false},
        {"  CTRL+Esc ", {"Ctrl", "Esc"}, false},
        {"return", {"Enter"}, false},
        {"prtsc", {"Print"}, false},
        {"pageup", {"PageUp"}, false},
        {"semicolon", {"Semicolon"}, false},
        {"control", {"Control"}, false},
        {"f12", {"F12"}, false},
        {";", {";"}, false},
        {"", {}, false},
        {"   ", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const KeyChipParts parts = key_chip_parts(QString::fromUtf8(c.text));
        EXPECT_EQ(parts.labels, c.labels);
        EXPECT_EQ(parts.trailing_plus, c.trailing_plus);
    }
}

TEST(KeyChipParts, DisplayTextJoinsTheLabels)
{
    // Labels are joined by a plus with blanks around it. A waiting chord ends in the joining plus
    // alone, while for "ctrl++" the last plus is a label.
    EXPECT_EQ(hotkey_display_text("ctrl+shift+s"), "Ctrl + Shift + S");
    EXPECT_EQ(hotkey_display_text("ctrl+shift+"), "Ctrl + Shift +");
    EXPECT_EQ(hotkey_display_text("ctrl++"), "Ctrl + +");
    EXPECT_EQ(hotkey_display_text(""), "");
    EXPECT_EQ(hotkey_display_text("   "), "");
}

// The modifier key's own bit is added on press and removed on release, whatever was reported.
// Doing so twice changes nothing, so both ways of reporting agree: releasing Control with Control
// and Shift reported leaves Shift.
TEST(KeyRecording, ModifiersAreTheStateAfterTheEventOnEitherPlatform)
{
    struct Case {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers reported;
        Qt::KeyboardModifiers expected;
    };
    const Case cases[] = {
        // a platform that reports the state before the event
        {QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, Qt::ControlModifier},
        {QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier, Qt::ShiftModifier},
        {QEvent::KeyPress, Qt::Key_Super_L, Qt::NoModifier, Qt::MetaModifier},
        // one that reports the state after it
        {QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, Qt::ShiftModifier},
        {QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier, Qt::NoModifier},
        // an ordinary key keeps what was reported
        {QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, Qt::ControlModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QKeyEvent event(c.type, c.key, c.reported);
        EXPECT_EQ(modifiers_after(&event), c.expected);
    }
}

TEST(KeyRecording, InAppLabelsAndTextEditingKeys)
{
    // Meta has no label here, so a chord held with it is recorded by its other modifiers.
    EXPECT_EQ(inapp_modifier_labels(Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier),
              (QStringList{"Ctrl", "Alt"}));
    EXPECT_EQ(inapp_key_label(Qt::Key_Return), "Enter");
    EXPECT_EQ(inapp_key_label(Qt::Key_F13), "F13");
    EXPECT_EQ(inapp_key_label(Qt::Key_A), "A");

    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool editing;
    };
    // The cases draw the line at what a text field would use itself: plain and shifted characters,
    // Delete and bare arrows. Ctrl+A carries only a control character and Alt+Left no text, so
    // neither counts, and Tab does not either although it carries one.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", true},     {Qt::Key_A, Qt::ShiftModifier, "A", true},
        {Qt::Key_Space, Qt::NoModifier, " ", true}, {Qt::Key_A, Qt::ControlModifier, "\x01", false},
        {Qt::Key_Left, Qt::AltModifier, "", false}, {Qt::Key_Left, Qt::NoModifier, "", true},
        {Qt::Key_Delete, Qt::NoModifier, "", true}, {Qt::Key_F5, Qt::NoModifier, "", false},
        {Qt::Key_Tab, Qt::NoModifier, "\t", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The event is given its text as well as its key, since a bare letter and a Ctrl chord on
        // the same key also differ in the text they carry.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
        EXPECT_EQ(is_text_editing_key(&event), c.editing);
    }
}

} // namespace
} // namespace velqa
