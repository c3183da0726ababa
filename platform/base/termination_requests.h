#pragma once
// Requests from outside to end the process: what a session sends at logout (SIGTERM here), an
// interrupt from the terminal (SIGINT) and a hang-up (SIGHUP). Each arrives as a call on the
// thread that made the watch, from its event loop, so that the process can close in order
// instead of being cut off.

#include <QObject>

#include <cstdint>

#include <functional>
#include <memory>

namespace velqa::platform {

// Who asked: the id of the process that sent the request, 0 when it did not come from a
// process (the terminal's interrupt key, a hang-up of the terminal).
struct TerminationRequest {
    const char* name = "";
    std::int64_t sender_pid = 0;
};

// While the returned object lives, each request becomes one call of on_request with the
// signal's name ("SIGTERM", "SIGINT", "SIGHUP") and its sender from the calling thread's event
// loop; when it is gone the system's default handling is back. One watch at a time.
std::unique_ptr<QObject> watch_termination_requests(std::function<void(const TerminationRequest&)> on_request);

} // namespace velqa::platform
