#pragma once
// The name a thread carries in the system's tools (debuggers, top, crash reports).
// The kernel keeps 15 bytes; longer names are cut on a character boundary.

#include <QString>

namespace velqa::platform {

// Names the calling thread; an empty name changes nothing.
void set_current_thread_name(const QString& name);

// The calling thread's name as the system holds it (possibly cut).
QString current_thread_name();

} // namespace velqa::platform
