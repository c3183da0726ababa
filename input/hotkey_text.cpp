#include "input/hotkey_text.h"

#include <QSet>

#include <stdexcept>
#include <utility>
#include <vector>

namespace velqa {
namespace {

struct NamedKey {
    int virtual_key;
    std::vector<const char*> names; // the first one is canonical
};

const std::vector<NamedKey>& hotkey_named_keys()
{
    static const std::vector<NamedKey> rows = {
        {0x08, {"backspace"}},
        {0x09, {"tab", "backtab"}},
        {0x0C, {"clear"}},
        {0x0D, {"enter", "return"}},
        {0x13, {"pause"}},
        {0x1B, {"esc", "escape"}},
        {0x20, {"space"}},
        {0x21, {"pageup"}},
        {0x22, {"pagedown"}},
        {0x23, {"end"}},
        {0x24, {"home"}},
        {0x25, {"left"}},
        {0x26, {"up"}},
        {0x27, {"right"}},
        {0x28, {"down"}},
        {0x2C, {"print", "printscreen", "prtsc", "sysreq"}},
        {0x2D, {"insert"}},
        {0x2E, {"delete", "del"}},
        {0xBA, {";", "semicolon"}},
        {0xBB, {"=", "equals", "equal"}},
        {0xBC, {",", "comma"}},
        {0xBD, {"-", "minus"}},
        {0xBE, {".", "period"}},
        {0xBF, {"/", "slash"}},
        {0xC0, {"`", "oem3", "backquote", "grave"}},
        {0xDB, {"[", "lbracket"}},
        {0xDC, {"\\", "backslash"}},
        {0xDD, {"]", "rbracket"}},
        {0xDE, {"'", "quote"}},
    };
    return rows;
}

// Output order of the modifiers: the only four names ever written.
constexpr std::pair<const char*, int> kModifierOutputOrder[] = {
    {"ctrl", kModControl}, {"shift", kModShift}, {"alt", kModAlt}, {"win", kModWin}};

const QSet<int>& bare_allowed_keys()
{
    static const QSet<int> keys = {0x13, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2C, 0x2D};
    return keys;
}

[[noreturn]] void fail(const char* prefix, const QString& rest)
{
    throw std::invalid_argument(std::string(prefix) + rest.toStdString());
}

} // namespace

const QHash<QString, int>& hotkey_modifier_table()
{
    static const QHash<QString, int> table = {
        {"ctrl", kModControl}, {"control", kModControl}, {"shift", kModShift}, {"alt", kModAlt},
        {"win", kModWin},      {"meta", kModWin},        {"super", kModWin},
    };
    return table;
}

HotkeyKeyNames build_hotkey_key_names()
{
    HotkeyKeyNames names;
    auto add = [&names](int vk, const QString& name, bool canonical) {
        if (canonical)
            names.key_to_name.insert(vk, name);
        names.name_to_key.insert(name, vk);
    };
    for (const NamedKey& row : hotkey_named_keys()) {
        for (std::size_t i = 0; i < row.names.size(); ++i)
            add(row.virtual_key, QString::fromUtf8(row.names[i]), i == 0);
    }
    for (int c = 'A'; c <= 'Z'; ++c)
        add(c, QString(QChar(c)).toLower(), true);
    for (int c = '0'; c <= '9'; ++c)
        add(c, QString(QChar(c)), true);
    for (int n = 1; n <= 24; ++n)
        add(0x70 + n - 1, QStringLiteral("f%1").arg(n), true);
    return names;
}

const HotkeyKeyNames& hotkey_key_names()
{
    static const HotkeyKeyNames names = build_hotkey_key_names();
    return names;
}

HotkeyChord parse_hotkey(const QString& text)
{
    int modifiers = 0;
    QStringList main_keys;
    for (const QString& part : text.split(QLatin1Char('+'))) {
        const QString p = part.trimmed().toLower();
        if (p.isEmpty())
            fail("incomplete hotkey: ", text);
        const auto mod = hotkey_modifier_table().constFind(p);
        if (mod != hotkey_modifier_table().constEnd())
            modifiers |= mod.value();
        else
            main_keys.append(p);
    }
    if (main_keys.size() != 1)
        fail("expected exactly one main key: ", text);
    const auto key = hotkey_key_names().name_to_key.constFind(main_keys.first());
    if (key == hotkey_key_names().name_to_key.constEnd())
        fail("unsupported key: ", main_keys.first());
    return {modifiers, key.value()};
}

QStringList hotkey_modifier_names(int modifiers)
{
    QStringList names;
    for (const auto& [name, bit] : kModifierOutputOrder) {
        if (modifiers & bit)
            names.append(QString::fromLatin1(name));
    }
    return names;
}

int hotkey_modifier_bits(const QStringList& names)
{
    int bits = 0;
    for (const QString& name : names)
        bits |= hotkey_modifier_table().value(name, 0);
    return bits;
}

std::optional<QString> format_hotkey(int modifiers, int virtual_key)
{
    const auto key = hotkey_key_names().key_to_name.constFind(virtual_key);
    if (key == hotkey_key_names().key_to_name.constEnd())
        return std::nullopt;
    QStringList parts = hotkey_modifier_names(modifiers);
    parts.append(key.value());
    return parts.join(QLatin1Char('+'));
}

int classify_hotkey_chord(int modifiers, int virtual_key)
{
    if ((modifiers & kModWin) && virtual_key == 0x4C)
        return HotkeyKind::ReservedBySystem;
    if ((modifiers & kModAlt) && (modifiers & kModControl) && virtual_key == 0x2E)
        return HotkeyKind::ReservedBySystem;
    if ((modifiers & ~kModNoRepeat) == 0) {
        const bool function_key = virtual_key >= 0x70 && virtual_key <= 0x87;
        if (!function_key && !bare_allowed_keys().contains(virtual_key))
            return HotkeyKind::Invalid;
    }
    if (modifiers & kModWin)
        return HotkeyKind::SystemCombination;
    return virtual_key == kVkSnapshot ? HotkeyKind::SystemCombination : HotkeyKind::KeyChord;
}

bool is_mouse_side_button_text(const QString& text)
{
    return text == QLatin1String("mouseback") || text == QLatin1String("mouseforward");
}

int classify_hotkey(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return HotkeyKind::Empty;
    if (is_mouse_side_button_text(t))
        return HotkeyKind::MouseSideButton;
    try {
        const HotkeyChord chord = parse_hotkey(t);
        return classify_hotkey_chord(chord.modifiers, chord.virtual_key);
    } catch (const std::invalid_argument&) {
        return HotkeyKind::Invalid;
    }
}

bool is_system_capture_chord(int modifiers, int virtual_key)
{
    return (modifiers & (kModAlt | kModControl | kModShift | kModWin)) != 0 || virtual_key == kVkSnapshot;
}

} // namespace velqa
