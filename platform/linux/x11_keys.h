#pragma once
// Key helpers shared by the X11 hotkey and input-hook backends: virtual key <-> key code, the
// X modifier masks of both modifier vocabularies, and the lock-key variants every passive grab
// must cover so that a chord still works with NumLock, CapsLock or ScrollLock on.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace velqa::x11 {

class KeyTools {
  public:
    explicit KeyTools(xcb_connection_t* connection);
    ~KeyTools();
    KeyTools(const KeyTools&) = delete;
    KeyTools& operator=(const KeyTools&) = delete;

    std::vector<xcb_keycode_t> keycodes_of_vk(unsigned vk) const;
    std::optional<unsigned> vk_of_keycode(xcb_keycode_t keycode) const;
    // Every combination of the Lock, NumLock and ScrollLock masks, 0 first.
    const std::vector<std::uint16_t>& lock_variants() const { return lock_variants_; }
    std::uint16_t lock_mask() const { return lock_mask_; }

  private:
    std::uint16_t mask_of_keysym(std::uint32_t keysym) const;

    xcb_connection_t* connection_;
    xcb_key_symbols_t* symbols_;
    std::vector<std::uint16_t> lock_variants_;
    std::uint16_t lock_mask_ = 0;
};

// MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4, MOD_WIN 8 -> X modifier mask.
std::uint16_t x_mask_of_hotkey_modifiers(unsigned modifiers);
// The input layer's set (ctrl 1, shift 2, alt 4, win 8) -> X modifier mask.
std::uint16_t x_mask_of_input_modifiers(unsigned char modifiers);

} // namespace velqa::x11
