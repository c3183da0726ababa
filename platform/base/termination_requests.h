#pragma once
// Requests from outside to end the process: what a session sends at logout (SIGTERM here), an
// interrupt from the terminal (SIGINT) and a hang-up (SIGHUP). Each arrives as a call on the
// thread that made the watch, from its event loop, so that the process can close in order
// instead of being cut off.

#include <QObject>

#include <functional>
#include <memory>

namespace velqa::platform {

// While the returned object lives, each request becomes one call of on_request with the
// signal's name ("SIGTERM", "SIGINT", "SIGHUP") from the calling thread's event loop; when
// it is gone the system's default handling is back. One watch at a time.
std::unique_ptr<QObject> watch_termination_requests(std::function<void(const char* name)> on_request);

} // namespace velqa::platform
