#include "platform/base/file_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velqa::platform::base {

FileLock FileLock::try_exclusive(const std::string& path, Outcome& outcome, FileError& error)
{
    error = {};
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = FileError{errno, std::strerror(errno)};
        outcome = Outcome::failed;
        return FileLock();
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int number = errno;
        ::close(fd);
        outcome = number == EWOULDBLOCK ? Outcome::busy : Outcome::failed;
        if (outcome == Outcome::failed)
            error = FileError{number, std::strerror(number)};
        return FileLock();
    }
    outcome = Outcome::held;
    FileLock lock;
    lock.handle_ = SystemHandle(fd);
    return lock;
}

} // namespace velqa::platform::base
