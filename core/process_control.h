#pragma once
// Who another process is, and ending it: the single-instance logic recognises an older instance
// of the program by its identity before it terminates it. No state; any thread.

#include <QString>

#include <cstdint>
#include <optional>

namespace velqa {

struct ProcessIdentity {
    // The moment the process was created, in 100-ns units since 1601-01-01 UTC.
    std::uint64_t creation_time = 0;
    // The executable's file name without folder; empty when the image path was unreadable.
    QString exe_name;
    bool same_user = false; // runs as the user of this process
};

// Absent for pid <= 0 and for a process that has ended or cannot be examined.
std::optional<ProcessIdentity> process_identity(std::int64_t pid);

// Ends the process at once; false when it does not exist or may not be ended.
bool terminate_process(std::uint32_t pid);

} // namespace velqa
