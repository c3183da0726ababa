#pragma once
// The window service's reading of the display on Qt's own connection: its configuration
// changes, the resource database's DPI and the watch over where the program's top-level
// windows stand. GUI thread.

#include <QByteArray>

#include <optional>

namespace velqa::platform {

bool x11_is_display_change_event(const QByteArray& event_type, void* message);
std::optional<double> x11_system_dpi();
void x11_watch_window_placement();

} // namespace velqa::platform
