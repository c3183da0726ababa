// In-app binding texts: modifiers, tokens, keys, the Escape and middle-click tests, display text.

#include "input/inapp_binding_text.h"

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Checks how in-app binding texts become a Qt key or mouse button with modifier flags, and how
// they are shown to the user. The parser here is more lenient than the one for global hotkeys, and
// a text without a usable key yields an empty optional, not an exception.
constexpr int kCtrl = Qt::ControlModifier;
constexpr int kShift = Qt::ShiftModifier;

TEST(InAppBindingText, ParsesKeys)
{
    struct Case {
        const char* text;
        std::optional<InAppKeyBinding> expected;
    };
    // Empty tokens are skipped, "win" is dropped, and of two keys the last wins, so "a+b" gives B.
    // An "f" with a number is a function key within limits: f13 passes, f0 and f25 don't, and a
    // lone "f" is the letter. Other single characters give their upper-case code, here 0xE4 to
    // 0xC4.
    const Case cases[] = {
        {"Ctrl + Shift + Z", InAppKeyBinding{Qt::Key_Z, kCtrl | kShift}},
        {"ctrl++z", InAppKeyBinding{Qt::Key_Z, kCtrl}},
        {"ctrl", std::nullopt},
        {"", std::nullopt},
        {"f13", InAppKeyBinding{Qt::Key_F13, 0}},
        {"f25", std::nullopt},
        {"f0", std::nullopt},
        {"fx", std::nullopt},
        {"f", InAppKeyBinding{Qt::Key_F, 0}},
        {"win+a", InAppKeyBinding{Qt::Key_A, 0}},
        {"a+b", InAppKeyBinding{Qt::Key_B, 0}},
        {"enter", InAppKeyBinding{Qt::Key_Enter, 0}},
        {"return", InAppKeyBinding{Qt::Key_Return, 0}},
        {"shift+esc", InAppKeyBinding{Qt::Key_Escape, kShift}},
        {"pageup", InAppKeyBinding{Qt::Key_PageUp, 0}},
        {"\xC3\xA4", InAppKeyBinding{0xC4, 0}}, // a with diaeresis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_inapp_key(QString::fromUtf8(c.text)), c.expected);
    }
    // Modifiers don't matter to the Escape test.
    EXPECT_TRUE(is_escape_key_text("shift+esc"));
    EXPECT_FALSE(is_escape_key_text("ctrl+e"));
}

TEST(InAppBindingText, MiddleClickAndDisplay)
{
    // The added asterisk marks what went through translation: "Middle" does, "CTRL" doesn't.
    const auto tr = [](const char*, const char* text) { return QString::fromLatin1(text) + "*"; };
    EXPECT_EQ(middle_click_binding("shift+mousemiddle"), (InAppMouseBinding{Qt::MiddleButton, kShift}));
    EXPECT_FALSE(is_middle_click_binding("ctrl"));
    // A key after the middle button makes the text no middle click.
    EXPECT_FALSE(is_middle_click_binding("mousemiddle+a"));
    EXPECT_EQ(inapp_shortcut_display_text("mousemiddle", tr), "Middle*");
    EXPECT_EQ(inapp_shortcut_display_text("ctrl+mousemiddle", tr), "CTRL+Middle*");
    EXPECT_EQ(inapp_shortcut_display_text("ctrl+z", tr), "CTRL+Z");
    EXPECT_EQ(inapp_shortcut_display_text("", tr), "");
    // The key token is ignored and modifier names match in either case.
    EXPECT_EQ(binding_modifiers("Alt+Shift+q"), int(Qt::AltModifier | Qt::ShiftModifier));
}

TEST(InAppBindingText, Tables)
{
    EXPECT_EQ(key_name_map().size(), 25);
    EXPECT_EQ(key_name_map().value("enter"), Qt::Key_Enter);
    // Return and Enter stay different keys when parsed but share one display name.
    EXPECT_EQ(key_display_names().value(Qt::Key_Return), "Enter");
}

} // namespace
} // namespace velqa
