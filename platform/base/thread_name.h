#pragma once
// The name a thread carries in the system's tools (debuggers, top, crash reports), for code
// without Qt (the engines) and for the Qt layer above it. The kernel keeps 15 bytes: longer
// names are cut on a UTF-8 character boundary, and a NUL inside the name becomes a space.

#include <string>
#include <string_view>

namespace velqa::platform::base {

// Names the calling thread; an empty name changes nothing.
void set_current_thread_name(std::string_view utf8_name);
// The calling thread's name as the system holds it (possibly cut); empty when unreadable.
std::string current_thread_name();
// The longest prefix of utf8_name the kernel keeps, cut between characters.
std::string kernel_thread_name(std::string_view utf8_name);

} // namespace velqa::platform::base
