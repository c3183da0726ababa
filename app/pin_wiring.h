#pragma once
// The tray's part of the pins: the pins submenu's state and actions, and saving all pins into a
// folder the user chooses. GUI thread.

namespace velqa {

class PinManager;
struct TrayMenuActions;
struct TrayMenuState;

void add_pin_tray_actions(TrayMenuActions& actions);
void add_pin_tray_state(TrayMenuState& state);
// Asks for a folder and writes every pin there; reports only failures.
void save_all_pins_as(PinManager& manager);

} // namespace velqa
