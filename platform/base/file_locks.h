#pragma once
// Advisory locks on files that several processes of the same user share (Linux: flock). The
// system releases a lock when its holder ends, so a lock file left by an ended process is free
// to take: "stale" means exactly that, whatever its age. One thread owns a lock object.

#include "platform/base/file_lock.h"

#include <QString>

namespace velqa::platform {

class FileLock {
  public:
    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens the file (created 0600 when missing; a link is refused, never followed) and takes
    // the lock, waiting up to timeout_ms (0: test once). False when another process holds it or
    // the file cannot be opened; error then says why.
    bool try_lock(int timeout_ms, QString* error = nullptr);
    // Gives the lock up and closes the file; remove_file deletes the file first, while the lock
    // is still held, so that nobody takes a lock on a name that is going away.
    void unlock(bool remove_file = false);
    bool locked() const { return lock_.held(); }
    const QString& path() const { return path_; }

  private:
    QString path_;
    base::FileLock lock_;
};

} // namespace velqa::platform
