// flock on a file opened without following links; the poll while waiting is short so that a
// lock given up by another process is taken soon after.
#include "platform/base/file_locks.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velqa::platform {

namespace {

constexpr int LOCK_POLL_MS = 10;

QString system_text(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

} // namespace

FileLock::FileLock(QString path) : path_(std::move(path)) {}

FileLock::~FileLock()
{
    unlock();
}

bool FileLock::try_lock(int timeout_ms, QString* error)
{
    if (fd_ >= 0)
        return true;
    const QByteArray native = QFile::encodeName(path_);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot open the lock %1: %2").arg(path_, system_text(errno));
        return false;
    }
    QDeadlineTimer deadline(std::max(timeout_ms, 0));
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return true;
        }
        const int failure = errno;
        if ((failure != EWOULDBLOCK && failure != EINTR) || deadline.hasExpired()) {
            ::close(fd);
            if (error)
                *error = failure == EWOULDBLOCK ? QStringLiteral("the lock %1 is held").arg(path_)
                                                : QStringLiteral("cannot lock %1: %2").arg(path_, system_text(failure));
            return false;
        }
        QThread::msleep(std::min<qint64>(LOCK_POLL_MS, std::max<qint64>(deadline.remainingTime(), 1)));
    }
}

void FileLock::unlock(bool remove_file)
{
    if (fd_ < 0)
        return;
    if (remove_file)
        ::unlink(QFile::encodeName(path_).constData());
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

} // namespace velqa::platform
