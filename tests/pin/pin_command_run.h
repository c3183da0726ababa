#pragma once
// Runs a pin command by its name on a pin, as the pin's menu runs the row it shows.
#include "pin/pin_commands.h"
#include "pin/pin_window.h"
#include "pin/toolbar/pin_context_menu.h"

#include <QStringView>

#include <cstdio>
#include <cstdlib>

namespace velqa::test {

inline bool run_pin_command(PinWindow* pin, QStringView id)
{
    const PinCommand* command = find_pin_command(id);
    if (!command || !command->run) {
        std::fprintf(stderr, "no pin command %s\n", qPrintable(id.toString()));
        std::abort();
    }
    return command->run(pin->parts(), {pin_menu_state(pin->parts()), std::nullopt});
}

} // namespace velqa::test
