#pragma once
// An exclusive lock on a file, for programs without Qt (the updater): taken at once or not at
// all, held while the object lives, and free again when its holder ends in any way.
//
// Here: flock(LOCK_EX | LOCK_NB) on the file, created when missing.

#include "platform/base/plain_files.h"
#include "platform/base/system_handle.h"

#include <string>

namespace velqa::platform::base {

class FileLock {
  public:
    enum class Outcome { held, busy, failed };

    // busy: another process holds it; failed: the file could not be opened (error says why).
    static FileLock try_exclusive(const std::string& path, Outcome& outcome, FileError& error);
    bool held() const { return handle_.valid(); }

  private:
    // Closing the last handle of the open file releases the lock.
    SystemHandle handle_;
};

} // namespace velqa::platform::base
