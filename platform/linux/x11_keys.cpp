/*
 * Translates between virtual keys, key codes and X modifier masks. The constructor loads the key
 * symbol table and works out the lock masks and their combinations once; they stay as they were
 * then, while the key lookups go back to the symbol table on each call. Without a symbol table the
 * lookups find nothing, and CapsLock is the one lock left in the masks.
 */
#include "platform/linux/x11_keys.h"

#include "platform/linux/virtual_keys.h"

#include <cstdlib>
#include <memory>

namespace velqa::x11 {
namespace {

constexpr std::uint32_t kNumLockKeysym = 0xff7f;
constexpr std::uint32_t kScrollLockKeysym = 0xff14;

} // namespace

KeyTools::KeyTools(xcb_connection_t* connection) : connection_(connection), symbols_(xcb_key_symbols_alloc(connection))
{
    // CapsLock has a fixed modifier bit, but NumLock and ScrollLock sit on whichever modifier the
    // server's mapping gives them. The lookup needs connection_ and symbols_, which are
    // initialised before this body runs.
    const std::uint16_t locks[] = {XCB_MOD_MASK_LOCK, mask_of_keysym(kNumLockKeysym),
                                   mask_of_keysym(kScrollLockKeysym)};
    std::vector<std::uint16_t> distinct;
    for (std::uint16_t mask : locks) {
        // A lock bound to no modifier gives 0, and two locks can share one bit; keeping either
        // would put duplicates into lock_variants_.
        if (mask != 0 && (lock_mask_ & mask) == 0) {
            distinct.push_back(mask);
            lock_mask_ |= mask;
        }
    }
    // Each bit of combo switches one mask on. With Lock 0x2 and NumLock 0x10, combos 0 to 3 give
    // 0, 0x2, 0x10 and 0x12.
    for (unsigned combo = 0; combo < (1u << distinct.size()); ++combo) {
        std::uint16_t mask = 0;
        for (std::size_t i = 0; i < distinct.size(); ++i) {
            if (combo & (1u << i))
                mask |= distinct[i];
        }
        lock_variants_.push_back(mask);
    }
}

KeyTools::~KeyTools()
{
    if (symbols_)
        xcb_key_symbols_free(symbols_);
}

std::uint16_t KeyTools::mask_of_keysym(std::uint32_t keysym) const
{
    if (!symbols_)
        return 0;
    std::unique_ptr<xcb_keycode_t, decltype(&std::free)> wanted(xcb_key_symbols_get_keycode(symbols_, keysym),
                                                                &std::free);
    if (!wanted || *wanted == XCB_NO_SYMBOL)
        return 0;
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr), &std::free);
    if (!reply)
        return 0;
    // The mapping is eight rows, one per modifier, of per key codes each, with 0 in unused slots.
    // With per 4, a match in slots 16 to 19 is modifier 4 and returns 0x10.
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int per = reply->keycodes_per_modifier;
    for (int mod = 0; mod < 8; ++mod) {
        for (int i = 0; i < per; ++i) {
            const xcb_keycode_t code = codes[mod * per + i];
            for (const xcb_keycode_t* w = wanted.get(); code != 0 && *w != XCB_NO_SYMBOL; ++w) {
                if (*w == code)
                    return static_cast<std::uint16_t>(1u << mod);
            }
        }
    }
    return 0;
}

std::vector<xcb_keycode_t> KeyTools::keycodes_of_vk(unsigned vk) const
{
    std::vector<xcb_keycode_t> result;
    const std::optional<std::uint32_t> keysym = platform::keysym_of_virtual_key(vk);
    if (!keysym || !symbols_)
        return result;
    std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(xcb_key_symbols_get_keycode(symbols_, *keysym),
                                                               &std::free);
    // Several keys can carry the same symbol; the list ends with XCB_NO_SYMBOL.
    for (const xcb_keycode_t* c = codes.get(); c && *c != XCB_NO_SYMBOL; ++c)
        result.push_back(*c);
    return result;
}

std::optional<unsigned> KeyTools::vk_of_keycode(xcb_keycode_t keycode) const
{
    if (!symbols_)
        return std::nullopt;
    // Column 0 is the symbol without Shift, so a key gives the same virtual key whatever modifiers
    // are held.
    const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols_, keycode, 0);
    if (keysym == XCB_NO_SYMBOL)
        return std::nullopt;
    return platform::virtual_key_of_keysym(keysym);
}

std::uint16_t x_mask_of_hotkey_modifiers(unsigned modifiers)
{
    std::uint16_t mask = 0;
    if (modifiers & 0x1)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & 0x2)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & 0x4)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & 0x8)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// Renumbers the bits and leaves the choice of X masks to the hotkey function: ctrl and alt, 1 | 4,
// become 0x2 | 0x1 and then Control with Mod1.
std::uint16_t x_mask_of_input_modifiers(unsigned char modifiers)
{
    unsigned hotkey_bits = 0;
    if (modifiers & 1)
        hotkey_bits |= 0x2;
    if (modifiers & 2)
        hotkey_bits |= 0x4;
    if (modifiers & 4)
        hotkey_bits |= 0x1;
    if (modifiers & 8)
        hotkey_bits |= 0x8;
    return x_mask_of_hotkey_modifiers(hotkey_bits);
}

} // namespace velqa::x11
