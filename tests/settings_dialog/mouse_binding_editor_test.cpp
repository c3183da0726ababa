// The mouse binding editor: binding texts shown as selections and read back, per kind, and the
// global editor's rule that a modifier and an action come together.
#include "input/editors/mouse_binding_editor.h"

#include "ui/kit/inputs.h"

#include <gtest/gtest.h>

namespace velqa {
namespace {

// One round trip through an editor of the given kind: `given` is put in, `modifier_text` is what
// the modifier box then displays, `action_data` is the item data of the selected action and
// `binding` is the text read back. An empty `action_data` goes with an empty `binding`.
struct Shown {
    const char* kind;
    const char* given;
    const char* modifier_text;
    const char* action_data;
    const char* binding;
};

TEST(MouseBindingEditor, ShowsAndGivesBackBindingTexts)
{
    // Accepted texts come back normalised: lower case, modifiers in a fixed order, unknown and
    // repeated ones dropped, so "alt+shift+middle" returns as "shift+alt+middle" and
    // "foo+ctrl+left" as "ctrl+left". A text its kind cannot hold, such as a global drag with no
    // modifier, leaves both boxes unset.
    const Shown cases[] = {
        {"global", "win+dragleft", "Win", "dragleft", "win+dragleft"},
        {"global", "Ctrl+Win+DragX1", "Ctrl+Win", "dragx1", "ctrl+win+dragx1"},
        {"global", "dragleft", "\u2014", "", ""},
        {"global", "ctrl+shift+alt+dragleft", "\u2014", "", ""},
        {"wheel", "Alt+Wheel", "Alt", "wheel", "alt+wheel"},
        {"click", "alt+shift+middle", "Shift+Alt", "middle", "shift+alt+middle"},
        {"click", "foo+ctrl+left", "Ctrl", "left", "ctrl+left"},
        {"click", "ctrl+ctrl+left", "Ctrl", "left", "ctrl+left"},
        {"click", "middle", "No Modifier", "middle", "middle"},
        {"capture", "left", "No Modifier", "", ""},
        {"capture", "", "No Modifier", "", ""},
        {"capture", "mousemiddle", "No Modifier", "", ""},
        {"drag", "ctrl+dragleft", "Ctrl", "dragleft", "ctrl+dragleft"},
    };
    for (const Shown& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.given);
        // A new editor for each row keeps a selection made by the previous row from passing as
        // this row's result.
        MouseBindingEditor editor(QString::fromLatin1(c.kind));
        editor.set_binding(QString::fromUtf8(c.given));
        EXPECT_EQ(editor.modifier_combo->currentText(), QString::fromUtf8(c.modifier_text));
        EXPECT_EQ(editor.action_combo->currentData().toString(), QString::fromLatin1(c.action_data));
        EXPECT_EQ(editor.binding(), QString::fromLatin1(c.binding));
    }
}

TEST(MouseBindingEditor, KindsOfferTheirOwnActions)
{
    const auto tokens = [](const char* kind) {
        MouseBindingEditor editor(QString::fromLatin1(kind));
        QStringList out;
        // Counting starts at 1 because index 0 is the row that stands for no action.
        for (int i = 1; i < editor.action_combo->count(); ++i)
            out << editor.action_combo->itemData(i).toString();
        return out;
    };
    EXPECT_FALSE(tokens("capture").contains(QStringLiteral("left")));
    EXPECT_TRUE(tokens("global").contains(QStringLiteral("dragx1")));
    EXPECT_FALSE(tokens("drag").contains(QStringLiteral("dragx1")));
    // An unknown kind is refused by the constructor itself, with no fallback to another kind's
    // actions.
    EXPECT_THROW(MouseBindingEditor(QStringLiteral("hover")), std::out_of_range);
    MouseBindingEditor global(QStringLiteral("global"));
    // findData returns -1 when no item carries the data, which agrees with
    // "ctrl+shift+alt+dragleft" reading back empty above.
    EXPECT_EQ(global.modifier_combo->findData(QStringLiteral("ctrl+shift+alt")), -1);
    MouseBindingEditor click(QStringLiteral("click"));
    EXPECT_EQ(click.modifier_combo->findData(QStringLiteral("win")), -1);
}

TEST(MouseBindingEditor, GlobalModifierAndActionComeTogether)
{
    MouseBindingEditor editor(QStringLiteral("global"));
    // No modifier has been chosen yet, so the "win" in the binding is filled in by picking the
    // action.
    editor.action_combo->setCurrentIndex(editor.action_combo->findData(QStringLiteral("dragmiddle")));
    EXPECT_EQ(editor.binding(), QStringLiteral("win+dragmiddle"));
    editor.modifier_combo->setCurrentIndex(0);
    EXPECT_EQ(editor.action_combo->currentIndex(), 0);
    // Both boxes are filled again first: they were just cleared, and setting index 0 on a box
    // already there would prove nothing.
    editor.set_binding(QStringLiteral("alt+win+dragleft"));
    editor.action_combo->setCurrentIndex(0);
    EXPECT_EQ(editor.modifier_combo->currentIndex(), 0);

    // Elsewhere the two are chosen apart: a modifier alone stays shown and binds nothing.
    MouseBindingEditor click(QStringLiteral("click"));
    click.modifier_combo->setCurrentIndex(click.modifier_combo->findData(QStringLiteral("ctrl")));
    EXPECT_EQ(click.binding(), QString());
    EXPECT_EQ(click.modifier_combo->currentText(), QStringLiteral("Ctrl"));
}

TEST(MouseBindingEditor, ModifierDisplayText)
{
    EXPECT_EQ(modifier_display_text(QStringLiteral("ctrl")), QStringLiteral("Ctrl"));
    EXPECT_EQ(modifier_display_text(QStringLiteral("shift+win")), QStringLiteral("Shift+Win"));
    // Input case does not matter: "CTRL" displays as "Ctrl", and the parts keep their order.
    EXPECT_EQ(modifier_display_text(QStringLiteral("CTRL+shift+alt")), QStringLiteral("Ctrl+Shift+Alt"));
}

} // namespace
} // namespace velqa
