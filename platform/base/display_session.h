#pragma once
// Whether the program can open its display before Qt tries: Qt gives up on an unreachable
// display with an abort, which a user reads as a crash. Any thread.

#include <QString>

namespace velqa::platform {

struct DisplayProbe {
    QString name;           // the display the program would open ($DISPLAY); empty when unset
    bool reachable = false; // a connection to it succeeded
};

// Connects to the display once and disconnects again.
DisplayProbe probe_display();

} // namespace velqa::platform
