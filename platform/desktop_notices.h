#pragma once
// Notices the desktop's notification service shows on the program's behalf: for a process that
// ends with its job, before a window of its own could show anything. GUI thread.
//
// Here: org.freedesktop.Notifications on the session bus.

#include <QString>

#include <memory>

namespace velqa::platform {

class DesktopNotices {
  public:
    virtual ~DesktopNotices() = default;
    // Hands the notice to the service and waits at most timeout_ms for it to be taken. False when
    // no service runs or it did not answer in time (nothing is shown then).
    virtual bool send(const QString& app_name, const QString& summary, const QString& body, int timeout_ms) = 0;
};

std::unique_ptr<DesktopNotices> make_desktop_notices();

} // namespace velqa::platform
