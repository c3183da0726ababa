#pragma once
// The item data key that marks an overlay of a drawing layer (the pointer's highlight circle, its
// click ripples): an item carrying it with the value true is never a drawing, so clearing, undo
// and the drawing lists skip it. The GIF recorder's layer and the live-screen layer share it.

namespace velqa {

inline constexpr int overlay_item_key = 0x7A11;

} // namespace velqa
