// The Qt face of the one flock lock (platform/base/file_lock): a wait with a deadline, polled
// briefly so that a lock given up by another process is taken soon after.
#include "platform/base/file_locks.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>

namespace velqa::platform {

namespace {

constexpr int LOCK_POLL_MS = 10;

} // namespace

FileLock::FileLock(QString path) : path_(std::move(path)) {}

FileLock::~FileLock()
{
    unlock();
}

bool FileLock::try_lock(int timeout_ms, QString* error)
{
    if (locked())
        return true;
    const std::string native = QFile::encodeName(path_).toStdString();
    QDeadlineTimer deadline(std::max(timeout_ms, 0));
    for (;;) {
        base::FileLock::Outcome outcome = base::FileLock::Outcome::failed;
        base::FileError failure;
        lock_ = base::FileLock::try_exclusive(native, outcome, failure);
        if (outcome == base::FileLock::Outcome::held)
            return true;
        if (outcome == base::FileLock::Outcome::failed || deadline.hasExpired()) {
            if (error)
                *error = outcome == base::FileLock::Outcome::busy
                             ? QStringLiteral("the lock %1 is held").arg(path_)
                             : QStringLiteral("cannot lock %1: %2").arg(path_, QString::fromStdString(failure.text));
            return false;
        }
        QThread::msleep(std::min<qint64>(LOCK_POLL_MS, std::max<qint64>(deadline.remainingTime(), 1)));
    }
}

void FileLock::unlock(bool remove_file)
{
    if (!locked())
        return;
    if (remove_file)
        QFile::remove(path_);
    lock_ = base::FileLock();
}

} // namespace velqa::platform
