#pragma once
// The global hotkey functions' four binding slots and the Win+V rule of the clipboard function.
// Threads: the table is constant; the functions are pure.

#include "settings/action_tables.h"

#include <QString>

namespace velqa {

// How many bindings each global hotkey function holds.
inline constexpr int GLOBAL_HOTKEY_SLOTS = 4;

// The row of a function id; throws std::invalid_argument for an id the table lacks.
const GlobalHotkeyFunctionSpec& global_hotkey_function_spec(const QString& function);
// "" for slot index 0, "_2" to "_4" for indexes 1 to 3.
QString hotkey_slot_suffix(int index);
// True when the binding text means Win+V and nothing else (case and blanks around "+" aside;
// "meta" and "super" count as the Windows key).
bool is_win_v_binding(const QString& binding);

} // namespace velqa
