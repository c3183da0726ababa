#pragma once
// The last words of a dying process: a report of the fatal fault (its code, the faulting
// address and the native stack) appended to a file and written to standard error, after which
// the system's default handling ends the process.
//
// Here: SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, caught on an alternate stack. The handler
// uses only async-signal-safe calls (open, write, backtrace prepared beforehand, dladdr): no
// allocation, no Qt. Installation runs on the main thread, at the very start of the process.

#include <QString>

namespace velqa::platform {

// Installs the fatal-fault handler with report_file as the file that receives the reports
// (opened now and, should it have been replaced since, again at crash time). A second call only
// changes the file; the handler never chains to itself. False when nothing could be installed.
bool install_fatal_fault_handler(const QString& report_file);

// Gives the calling thread a stack of its own for the fault handler while the scope lives, so
// that a stack overflow on that thread is reported too. Changes nothing on a thread that
// already has one. Worker threads hold one for their whole body.
class FaultStackScope {
  public:
    FaultStackScope();
    ~FaultStackScope();
    FaultStackScope(const FaultStackScope&) = delete;
    FaultStackScope& operator=(const FaultStackScope&) = delete;

  private:
    void* stack_ = nullptr;
};

// The native stack text of a processor state (a ucontext_t* here): the heading line, then one
// line per frame, innermost first, at most 64. Empty for null.
QString native_stack_trace(const void* context);

} // namespace velqa::platform
