#pragma once
// Who another process is, and ending it. The single-instance logic uses the pair (start time,
// executable file name) to recognise an older instance of the program before it ends it.
//
// Here: the start time comes from /proc/<pid>/stat, the executable from /proc/<pid>/exe, and the
// end from kill(2). Safe to call from any thread; nothing is kept between calls.

#include <QString>

#include <cstdint>
#include <optional>

namespace velqa::platform {

struct ProcessInfo {
    // The moment the process started, in 100-ns units since 1601-01-01 UTC. Two readings of one
    // process give the same value; a process id reused by another process gives another.
    std::uint64_t start_time = 0;
    // File name of the executable image, without folder; empty when it cannot be read
    // (a process of another user, a kernel thread).
    QString exe_name;
    // The process runs as the user of this one (its effective user id).
    bool same_user = false;
};

// Absent when pid <= 0, the process does not exist (or is a zombie) or its start time is unreadable.
std::optional<ProcessInfo> query_process(std::int64_t pid);

// The full path of the process's executable image; empty when it cannot be read.
QString executable_path(std::int64_t pid);

// Ends the process (SIGKILL: it cannot refuse, like a forced end elsewhere). False when the
// process does not exist or may not be signalled by this user; pid <= 0 is always refused,
// since kill(2) would address whole process groups.
bool terminate_process(std::int64_t pid);

// Asks the process to end in order (SIGTERM: it may close its windows and say why it ends).
// False as for terminate_process.
bool ask_process_to_end(std::int64_t pid);

} // namespace velqa::platform
