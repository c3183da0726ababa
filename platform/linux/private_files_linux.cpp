/*
 * Creates, narrows, links and removes files through system calls that act on a symbolic link
 * itself instead of what it points to. keep_file_private builds on create_exclusive_file and
 * make_owner_only, and remove_tree_no_follow empties a folder through remove_children before
 * removing it. Results are plain true or false, and some functions can also pass on the system's
 * reason.
 */
#include "platform/base/private_files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqa::platform {

namespace {

// Removes the entries of the folder open at dir_fd, never crossing a link.
bool remove_children(int dir_fd)
{
    // On success the stream owns dir_fd and closedir closes it; only a failure leaves it to be
    // closed here. The caller must not use it again either way.
    DIR* dir = ::fdopendir(dir_fd);
    if (dir == nullptr) {
        ::close(dir_fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW makes this fail if the entry became a link after the check above, so the
            // walk stays inside the tree.
            const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || !remove_children(child)) {
                ok = false;
                continue;
            }
            // The call stands before "&& ok" so that it runs even after an earlier failure: one
            // stubborn entry does not keep the others.
            ok = ::unlinkat(::dirfd(dir), name, AT_REMOVEDIR) == 0 && ok;
        } else {
            ok = ::unlinkat(::dirfd(dir), name, 0) == 0 && ok;
        }
    }
    ::closedir(dir);
    return ok;
}

} // namespace

bool create_exclusive_file(const QString& path, const QByteArray& bytes, int mode, QString* error)
{
    // O_EXCL fails on a name already taken, even by a dangling link. The process's umask may take
    // bits away from mode.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return false;
        }
        done += n;
    }
    return ::close(fd) == 0;
}

bool is_symlink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool make_owner_only(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A missing path or a link counts as done, since there is nothing here to narrow.
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) {
        const mode_t wanted = S_ISDIR(st.st_mode) ? 0700 : 0600;
        // The mask takes in the set-id and sticky bits too: 0644 and 04600 both become 0600, while
        // an exact 0600 needs no change.
        ok = (st.st_mode & 07777) == wanted || ::fchmod(fd, wanted) == 0;
    }
    ::close(fd);
    return ok;
}

bool keep_file_private(const QString& path)
{
    // exists() follows links and is false for a dangling one, hence the second test. The result is
    // ignored: if another process made the file first, the next step still narrows it.
    if (!QFileInfo::exists(path) && !is_symlink(path))
        create_exclusive_file(path, {}, 0600);
    return make_owner_only(path);
}

bool copy_symlink(const QString& source, const QString& destination)
{
    char target[PATH_MAX];
    // readlink writes no terminator, so one byte is kept for it.
    const ssize_t n = ::readlink(QFile::encodeName(source).constData(), target, sizeof target - 1);
    if (n < 0)
        return false;
    target[n] = '\0';
    return ::symlink(target, QFile::encodeName(destination).constData()) == 0;
}

bool make_hard_link(const QString& source, const QString& target, QString* error)
{
    // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself.
    if (::linkat(AT_FDCWD, QFile::encodeName(source).constData(), AT_FDCWD, QFile::encodeName(target).constData(), 0) ==
        0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool remove_tree_no_follow(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // A path already gone counts as removed.
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(native.constData()) == 0;
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !remove_children(fd))
        return false;
    return ::rmdir(native.constData()) == 0;
}

} // namespace velqa::platform
