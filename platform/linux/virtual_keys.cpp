#include "platform/linux/virtual_keys.h"

#include <unordered_map>

namespace velqa::platform {
namespace {

struct KeyRow {
    unsigned vk;
    std::uint32_t keysym;
};

// Named keys; letters, digits and function keys follow from their ranges below.
// Where two keysyms share a virtual key, the first row is the one written back.
constexpr KeyRow kNamedKeys[] = {
    {0x08, 0xff08}, // BackSpace
    {0x09, 0xff09}, // Tab
    {0x09, 0xfe20}, // ISO_Left_Tab (Shift+Tab)
    {0x0C, 0xff0b}, // Clear
    {0x0D, 0xff0d}, // Return
    {0x13, 0xff13}, // Pause
    {0x14, 0xffe5}, // Caps_Lock
    {0x1B, 0xff1b}, // Escape
    {0x20, 0x0020}, // space
    {0x21, 0xff55}, // Prior
    {0x22, 0xff56}, // Next
    {0x23, 0xff57}, // End
    {0x24, 0xff50}, // Home
    {0x25, 0xff51}, // Left
    {0x26, 0xff52}, // Up
    {0x27, 0xff53}, // Right
    {0x28, 0xff54}, // Down
    {0x2C, 0xff61}, // Print
    {0x2C, 0xff15}, // Sys_Req
    {0x2D, 0xff63}, // Insert
    {0x2E, 0xffff}, // Delete
    {0x5B, 0xffeb}, // Super_L
    {0x5C, 0xffec}, // Super_R
    {0x5D, 0xff67}, // Menu
    {0x60, 0xffb0}, // KP_0 ... KP_9 follow
    {0x61, 0xffb1}, {0x62, 0xffb2}, {0x63, 0xffb3}, {0x64, 0xffb4}, {0x65, 0xffb5},
    {0x66, 0xffb6}, {0x67, 0xffb7}, {0x68, 0xffb8}, {0x69, 0xffb9}, {0x6A, 0xffaa}, // KP_Multiply
    {0x6B, 0xffab},                                                                 // KP_Add
    {0x6D, 0xffad},                                                                 // KP_Subtract
    {0x6E, 0xffae},                                                                 // KP_Decimal
    {0x6F, 0xffaf},                                                                 // KP_Divide
    {0x90, 0xff7f},                                                                 // Num_Lock
    {0x91, 0xff14},                                                                 // Scroll_Lock
    {0xA0, 0xffe1},                                                                 // Shift_L
    {0xA1, 0xffe2},                                                                 // Shift_R
    {0xA2, 0xffe3},                                                                 // Control_L
    {0xA3, 0xffe4},                                                                 // Control_R
    {0xA4, 0xffe9},                                                                 // Alt_L
    {0xA5, 0xffea},                                                                 // Alt_R
    {0xA5, 0xfe03},                                                                 // ISO_Level3_Shift (AltGr)
    {0xA4, 0xffe7},                                                                 // Meta_L
    {0xA5, 0xffe8},                                                                 // Meta_R
    {0xBA, 0x003b},                                                                 // semicolon
    {0xBB, 0x003d},                                                                 // equal
    {0xBC, 0x002c},                                                                 // comma
    {0xBD, 0x002d},                                                                 // minus
    {0xBE, 0x002e},                                                                 // period
    {0xBF, 0x002f},                                                                 // slash
    {0xC0, 0x0060},                                                                 // grave
    {0xDB, 0x005b},                                                                 // bracketleft
    {0xDC, 0x005c},                                                                 // backslash
    {0xDD, 0x005d},                                                                 // bracketright
    {0xDE, 0x0027},                                                                 // apostrophe
};

struct Tables {
    std::unordered_map<unsigned, std::uint32_t> to_keysym;
    std::unordered_map<std::uint32_t, unsigned> to_vk;

    void add(unsigned vk, std::uint32_t keysym)
    {
        to_keysym.emplace(vk, keysym);
        to_vk.emplace(keysym, vk);
    }
};

const Tables& tables()
{
    static const Tables t = [] {
        Tables built;
        for (const KeyRow& row : kNamedKeys)
            built.add(row.vk, row.keysym);
        for (unsigned c = 'A'; c <= 'Z'; ++c) {
            built.add(c, c + 0x20); // the key map's column 0 holds the lower-case keysym
            built.to_vk.emplace(c, c);
        }
        for (unsigned c = '0'; c <= '9'; ++c)
            built.add(c, c);
        for (unsigned n = 0; n < 24; ++n)
            built.add(0x70 + n, 0xffbe + n); // F1 ... F24
        return built;
    }();
    return t;
}

} // namespace

std::optional<std::uint32_t> keysym_of_virtual_key(unsigned virtual_key)
{
    const auto& map = tables().to_keysym;
    const auto it = map.find(virtual_key);
    if (it == map.end())
        return std::nullopt;
    return it->second;
}

std::optional<unsigned> virtual_key_of_keysym(std::uint32_t keysym)
{
    const auto& map = tables().to_vk;
    const auto it = map.find(keysym);
    if (it == map.end())
        return std::nullopt;
    return it->second;
}

} // namespace velqa::platform
