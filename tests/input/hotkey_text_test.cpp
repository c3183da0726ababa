// Global hotkey texts: parsing, canonical formatting, classification and the exact errors.

#include "input/hotkey_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velqa {
namespace {

// Feeds global hotkey texts through classification, parsing and formatting and compares the
// results with a table. Classification is checked on each row first, because it answers even for
// texts that the parser refuses with std::invalid_argument. A row then takes one of two paths: its
// exception message is compared, or its chord is formatted and the canonical text parsed back. The
// remaining tests cover inputs the table doesn't reach, such as chords carrying kModNoRepeat, the
// key name table and the system capture test.
struct ParseCase {
    const char* text;
    // Error rows leave this and virtual_key at 0; neither is compared there, as the loop moves on
    // before the chord check.
    int modifiers; // expected, when no error
    int virtual_key;
    const char* canonical; // format of the parse; nullptr when parsing throws
    const char* error;     // expected message, or nullptr
    // Compared on error rows too: "MouseBack" doesn't parse as a key, yet its kind is
    // MouseSideButton.
    int kind;
};

// Parsing and classification are separate verdicts: "a" parses to key 0x41 but is Invalid as a
// hotkey, while a bare "f9" is a usable KeyChord. Token order, case, repeats and surrounding
// spaces don't matter, so "c+ctrl+ctrl" becomes "ctrl+c"; the canonical order is ctrl, shift, alt,
// win, then the key. Extra modifiers don't lift a reservation, as the row with ctrl+shift+alt+del
// shows.
const ParseCase kParseCases[] = {
    {"ctrl+shift+c", kModControl | kModShift, 0x43, "ctrl+shift+c", nullptr, HotkeyKind::KeyChord},
    {"CTRL+Shift+C", kModControl | kModShift, 0x43, "ctrl+shift+c", nullptr, HotkeyKind::KeyChord},
    {"control+meta+Return", kModControl | kModWin, 0x0D, "ctrl+win+enter", nullptr, HotkeyKind::SystemCombination},
    {" Shift + Control + Return ", kModControl | kModShift, 0x0D, "ctrl+shift+enter", nullptr, HotkeyKind::KeyChord},
    {"c+ctrl+ctrl", kModControl, 0x43, "ctrl+c", nullptr, HotkeyKind::KeyChord},
    {"prtsc", 0, 0x2C, "print", nullptr, HotkeyKind::SystemCombination},
    {"sysreq", 0, 0x2C, "print", nullptr, HotkeyKind::SystemCombination},
    {"printscreen", 0, 0x2C, "print", nullptr, HotkeyKind::SystemCombination},
    {"ctrl+print", kModControl, 0x2C, "ctrl+print", nullptr, HotkeyKind::SystemCombination},
    {"alt+equals", kModAlt, 0xBB, "alt+=", nullptr, HotkeyKind::KeyChord},
    {"shift+del", kModShift, 0x2E, "shift+delete", nullptr, HotkeyKind::KeyChord},
    {"ctrl+\\", kModControl, 0xDC, "ctrl+\\", nullptr, HotkeyKind::KeyChord},
    {"f24", 0, 0x87, "f24", nullptr, HotkeyKind::KeyChord},
    {"f9", 0, 0x78, "f9", nullptr, HotkeyKind::KeyChord},
    {"pause", 0, 0x13, "pause", nullptr, HotkeyKind::KeyChord},
    {"ctrl+1", kModControl, 0x31, "ctrl+1", nullptr, HotkeyKind::KeyChord},
    {"win+v", kModWin, 0x56, "win+v", nullptr, HotkeyKind::SystemCombination},
    {"win+l", kModWin, 0x4C, "win+l", nullptr, HotkeyKind::ReservedBySystem},
    {"ctrl+alt+delete", kModControl | kModAlt, 0x2E, "ctrl+alt+delete", nullptr, HotkeyKind::ReservedBySystem},
    {"ctrl+shift+alt+del", kModControl | kModShift | kModAlt, 0x2E, "ctrl+shift+alt+delete", nullptr,
     HotkeyKind::ReservedBySystem},
    {"a", 0, 0x41, "a", nullptr, HotkeyKind::Invalid},
    {"space", 0, 0x20, "space", nullptr, HotkeyKind::Invalid},
    {"esc", 0, 0x1B, "esc", nullptr, HotkeyKind::Invalid},
    {"ctrl", 0, 0, nullptr, "expected exactly one main key: ctrl", HotkeyKind::Invalid},
    {"ctrl+shift", 0, 0, nullptr, "expected exactly one main key: ctrl+shift", HotkeyKind::Invalid},
    {"a+b", 0, 0, nullptr, "expected exactly one main key: a+b", HotkeyKind::Invalid},
    {"ctrl+", 0, 0, nullptr, "incomplete hotkey: ctrl+", HotkeyKind::Invalid},
    {"ctrl++c", 0, 0, nullptr, "incomplete hotkey: ctrl++c", HotkeyKind::Invalid},
    {"", 0, 0, nullptr, "incomplete hotkey: ", HotkeyKind::Empty},
    {"ctrl+ Numpad1", 0, 0, nullptr, "unsupported key: numpad1", HotkeyKind::Invalid},
    {"mousemiddle", 0, 0, nullptr, "unsupported key: mousemiddle", HotkeyKind::Invalid},
    {"MouseBack", 0, 0, nullptr, "unsupported key: mouseback", HotkeyKind::MouseSideButton},
};

TEST(HotkeyText, ParsesFormatsAndClassifies)
{
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(classify_hotkey(text), c.kind);
        if (c.error) {
            // The message is part of the contract, so the exception is caught by hand. A parse
            // that returns normally reaches ADD_FAILURE, and an exception of another type leaves
            // the test body and fails it.
            try {
                parse_hotkey(text);
                ADD_FAILURE() << "no error";
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            // An error row has no chord and a null canonical text, so the checks below don't apply
            // to it.
            continue;
        }
        const HotkeyChord chord = parse_hotkey(text);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(chord, (HotkeyChord{c.modifiers, c.virtual_key}));
        // Comparing whole optionals makes a chord without a name an ordinary mismatch, with no
        // dereference of an empty value.
        EXPECT_EQ(format_hotkey(chord.modifiers, chord.virtual_key),
                  std::optional<QString>(QString::fromUtf8(c.canonical)));
        // The canonical text parses back to the same chord.
        EXPECT_EQ(parse_hotkey(QString::fromUtf8(c.canonical)), chord);
    }
}

TEST(HotkeyText, WhiteSpaceIsEmptyKind)
{
    EXPECT_EQ(classify_hotkey("   "), HotkeyKind::Empty);
}

TEST(HotkeyText, FormattingAndModifierLists)
{
    EXPECT_EQ(format_hotkey(kModControl, 0x6B), std::nullopt); // keypad plus has no name
    // The no-repeat bit leaves no trace in the text.
    EXPECT_EQ(format_hotkey(kModAlt | kModNoRepeat, 0x70), std::optional<QString>("alt+f1"));
    // 0xF sets the four modifier bits and 0x4000 adds no name; the list comes in canonical order.
    EXPECT_EQ(hotkey_modifier_names(0x4000 | 0xF), (QStringList{"ctrl", "shift", "alt", "win"}));
    // Names are matched by case here: "Alt" adds nothing, leaving the two bits of ctrl and win.
    EXPECT_EQ(hotkey_modifier_bits({"ctrl", "win", "Alt"}), 0xA);
    // kModNoRepeat doesn't count as a modifier, so this is still a bare letter.
    EXPECT_EQ(classify_hotkey_chord(kModNoRepeat, 0x41), HotkeyKind::Invalid);
    EXPECT_EQ(classify_hotkey_chord(kModNoRepeat, 0x2C), HotkeyKind::SystemCombination);
}

TEST(HotkeyText, KeyNameTableIsOneToOne)
{
    const HotkeyKeyNames& names = hotkey_key_names();
    for (auto it = names.key_to_name.cbegin(); it != names.key_to_name.cend(); ++it) {
        SCOPED_TRACE(it.value().toStdString());
        // The default of -1 turns a missing reverse entry into a failure. Two keys sharing one
        // name fail as well, since the name can lead back to just one of them.
        EXPECT_EQ(names.name_to_key.value(it.value(), -1), it.key());
    }
    // The sum is 89; adding or removing a named key means changing it.
    EXPECT_EQ(names.key_to_name.size(), 29 + 26 + 10 + 24);
}

TEST(HotkeyText, SideButtonAndCaptureChordTests)
{
    EXPECT_TRUE(is_mouse_side_button_text("mouseforward"));
    // This test wants lower case, unlike classify_hotkey, which accepts "MouseBack" in the table
    // above.
    EXPECT_FALSE(is_mouse_side_button_text("MouseBack"));
    EXPECT_TRUE(is_system_capture_chord(0, 0x2C));
    EXPECT_TRUE(is_system_capture_chord(kModShift, 0x41));
    EXPECT_FALSE(is_system_capture_chord(kModNoRepeat, 0x41));
}

} // namespace
} // namespace velqa
