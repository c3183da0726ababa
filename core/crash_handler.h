#pragma once
// Crash reports that survive the process: the terminate handler, the fatal-fault handler, the
// engines' panic callback and the guard of every named worker thread write to the two crash
// logs of the default log folder (whatever log folder the settings name), and each start leaves
// its session marker there.
//
// Threads: install_crash_handlers on the main thread, first thing of the application role; the
// reports run on whatever thread fails and take no lock (each output is one write).

#include "core/log_message.h"

#include <QString>

#include <functional>

namespace velqa {

// The terminate handler, the engines' panic callback, the session marker and the fatal-fault
// handler, in that order. Installed once; a second call never chains to itself.
void install_crash_handlers();

// Standard error, then "crash_cpp.log", then (while the logger is initialised) one ERROR entry
// tagged "CRASH", each headed by heading in the log's language (a template of the log's table).
// details end with a line feed.
void write_crash_report(const LogMessage& heading, const QString& details);

// The native stack of a processor state captured with a fault (may be null: empty text).
QString native_stack_trace(const void* context);

// Appends text (UTF-8) to file_name in the default log folder; silent when it cannot be opened.
void append_to_crash_file(const QString& file_name, const QString& text);
// Creates the default log folder with its parents.
void ensure_crash_folder();

// Runs body; whatever escapes it becomes a crash report titled with the thread's name, and the
// thread then ends normally. The body of every named worker thread runs through it.
void run_guarded_thread_body(const QString& thread_name, const std::function<void()>& body);

// The installed handlers.
[[noreturn]] void on_terminate();
void on_engine_panic(const char* report);

// The heading of a report sent by an engine library (a log template).
inline constexpr char ENGINE_PANIC_TITLE[] = "引擎库内部错误";

} // namespace velqa
