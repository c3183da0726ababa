#pragma once
// Whether a native event of the GUI thread's event loop announces a change of the display
// configuration (a monitor added, removed, moved or resized). Here: the RandR screen-change and
// CRTC/output notifications that Qt's own connection receives for the root window.
// GUI thread only.

#include <QByteArray>

namespace velqa::platform {

bool is_display_change_event(const QByteArray& event_type, void* message);

} // namespace velqa::platform
