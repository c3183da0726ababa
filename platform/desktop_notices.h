#pragma once
// Notices the desktop's notification service shows on the program's behalf: for a process that
// ends with its job, before a window of its own could show anything. GUI thread.

#include <QString>

namespace velqa::platform {

// Hands the notice to the service and waits at most timeout_ms for it to be taken. False when no
// service runs or it did not answer in time (nothing is shown then).
bool send_desktop_notice(const QString& app_name, const QString& summary, const QString& body, int timeout_ms);

} // namespace velqa::platform
