#pragma once
// Which processes run which executable, for programs without Qt (the updater): a process's
// identity (id, creation time and full image path) and a handle that tells when it has ended.
//
// Here: the ids from /proc, the creation time from the start time of /proc/<pid>/stat, the
// image from readlink /proc/<pid>/exe, and the wait through pidfd_open and poll.

#include "platform/base/plain_files.h"
#include "platform/base/system_handle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velqa::platform::base {

struct ProcessIdentity {
    std::uint32_t pid = 0;
    // The moment the process started, in 100-ns units since 1601-01-01 UTC.
    std::uint64_t created = 0;
    // The full path of its image. An image replaced or deleted since the process started still
    // reads as the path it was started from.
    std::string image;
};

enum class ProcessRead {
    found,
    gone,       // no such process, or it has ended (a zombie)
    unreadable, // it runs, but its start or image may not be read (another user's process)
};

std::uint32_t current_process_id();
// The ids of all processes this moment.
FileError list_process_ids(std::vector<std::uint32_t>& pids);
ProcessRead read_process_identity(std::uint32_t pid, ProcessIdentity& identity);

// A process that can be waited on; the process it names cannot change while it is held.
class ProcessWatch {
  public:
    enum class State { running, ended, failed };

    static ProcessWatch open(std::uint32_t pid, FileError& error);
    bool is_open() const { return handle_.valid(); }
    // Without waiting.
    State state() const;

  private:
    SystemHandle handle_;
};

} // namespace velqa::platform::base
