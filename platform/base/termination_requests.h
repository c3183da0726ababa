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

// Catches the requests from its making on, long before the program can close in order, and keeps
// them for the watch it makes: a request that came while the program was starting is carried out
// as soon as the watch's event loop runs, as one that comes later is. A hold that ends without
// having made a watch gives the requests back to the system's default handling, a request kept
// meanwhile included, so that a start that never gets as far ends as it was asked to. Once a
// watch was made, the requests stay caught until the process exits, so that a second one cannot
// cut short the end the first began. A request the process was started ignoring stays ignored.
// One hold at a time, made and ended on one thread.
class TerminationHold {
  public:
    TerminationHold();
    ~TerminationHold();
    TerminationHold(const TerminationHold&) = delete;
    TerminationHold& operator=(const TerminationHold&) = delete;

    // While the returned object lives, each request, the kept ones first, becomes one call of
    // on_request with the signal's name ("SIGTERM", "SIGINT", "SIGHUP") and its sender from the
    // calling thread's event loop; when it is gone the system's default handling is back. Once
    // per hold; null when the hold could not catch anything.
    std::unique_ptr<QObject> watch(std::function<void(const TerminationRequest&)> on_request);

    // While it lives, the requests have the system's default handling, a request kept so far
    // carried out at once: for a start that only waits on another process, which has nothing of
    // its own to end in order. The hold catches them again once it is gone.
    class DefaultEnd {
      public:
        explicit DefaultEnd(TerminationHold& hold);
        ~DefaultEnd();
        DefaultEnd(const DefaultEnd&) = delete;
        DefaultEnd& operator=(const DefaultEnd&) = delete;

      private:
        TerminationHold& hold_;
    };

    struct Catch;

  private:
    std::unique_ptr<Catch> catch_;
};

} // namespace velqa::platform
