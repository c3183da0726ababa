#pragma once
// Global hotkey texts ("ctrl+shift+c", "win+v", "mouseback"): the grammar, its name tables,
// the parser to a Win32 chord, the canonical formatter and the classification.
// Free functions, read-only tables: safe from any thread.

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace velqa {

inline constexpr int kModAlt = 0x1;
inline constexpr int kModControl = 0x2;
inline constexpr int kModShift = 0x4;
inline constexpr int kModWin = 0x8;
inline constexpr int kModNoRepeat = 0x4000;

inline constexpr int kVkSnapshot = 0x2C;

struct HotkeyChord {
    int modifiers = 0;
    int virtual_key = 0;
    bool operator==(const HotkeyChord&) const = default;
};

// Plain ints: the shortcut manager stores them in its entries.
namespace HotkeyKind {
enum : int {
    Empty = 0,
    Invalid = 1,
    ReservedBySystem = 2,
    MouseSideButton = 3,
    KeyChord = 4,
    SystemCombination = 5,
};
}

struct HotkeyKeyNames {
    QHash<QString, int> name_to_key;
    QHash<int, QString> key_to_name;
};

const QHash<QString, int>& hotkey_modifier_table();
const HotkeyKeyNames& hotkey_key_names();
HotkeyKeyNames build_hotkey_key_names();

// Throws std::invalid_argument (UTF-8 message) when the text is not a chord.
HotkeyChord parse_hotkey(const QString& text);
std::optional<QString> format_hotkey(int modifiers, int virtual_key);
QStringList hotkey_modifier_names(int modifiers);
int hotkey_modifier_bits(const QStringList& names);
int classify_hotkey(const QString& text);
int classify_hotkey_chord(int modifiers, int virtual_key);
bool is_mouse_side_button_text(const QString& text);
bool is_system_capture_chord(int modifiers, int virtual_key);

} // namespace velqa
