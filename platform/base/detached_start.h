#pragma once
// Starting a program that outlives its starter, for programs without Qt (the updater): in a
// session of its own, with its standard streams on nothing and this process's environment.
//
// Here: posix_spawn with POSIX_SPAWN_SETSID, the streams on /dev/null.

#include "platform/base/plain_files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velqa::platform::base {

// arguments: after the program's own path. folder: its working folder, empty for this one's.
FileError start_detached(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, std::uint32_t& pid);

} // namespace velqa::platform::base
