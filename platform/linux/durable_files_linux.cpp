#include "platform/base/durable_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace velqa::platform {

namespace {

std::mutex g_fault_mutex;
DurableWriteFault g_fault;

DurableWriteFault current_fault()
{
    std::lock_guard lock(g_fault_mutex);
    return g_fault;
}

bool fail(QString* error, int code)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

// Closes the descriptor once; a failed close is a failed write (NFS reports late errors here).
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// ".<name>.<random>.tmp" beside path: hidden, and never a name a save would choose.
QByteArray temporary_sibling(const QString& path)
{
    const QFileInfo info(path);
    const QString name = QStringLiteral(".%1.%2.tmp")
                             .arg(info.fileName())
                             .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    return QFile::encodeName(info.dir().filePath(name));
}

bool durable_files_write_all(int fd, const QByteArray& bytes, const DurableWriteFault& fault)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    qint64 written = 0;
    while (left > 0) {
        qint64 chunk = left;
        if (fault.fail_after_bytes >= 0) {
            if (written >= fault.fail_after_bytes) {
                errno = ENOSPC;
                return false;
            }
            chunk = std::min(chunk, fault.fail_after_bytes - written);
        }
        const ssize_t n = ::write(fd, data + written, static_cast<size_t>(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        written += n;
        left -= n;
    }
    return true;
}

// The folder's entry of the new name reaches the disk too; a folder that cannot be synced (some
// network file systems) leaves the file itself complete, so that is no failure.
void sync_folder(const QString& path)
{
    const int fd =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool give_name(const QByteArray& temporary, const QString& path, NameRule rule)
{
    const QByteArray target = QFile::encodeName(path);
    if (rule == NameRule::replace)
        return ::rename(temporary.constData(), target.constData()) == 0;
    // link(2) never replaces: a name taken since it was reserved stays as it is.
    if (::link(temporary.constData(), target.constData()) != 0)
        return false;
    ::unlink(temporary.constData());
    return true;
}

} // namespace

void set_durable_write_fault(const DurableWriteFault& fault)
{
    std::lock_guard lock(g_fault_mutex);
    g_fault = fault;
}

bool create_new_empty_file(const QString& path, QString* error)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(error, errno);
    ::close(fd);
    return true;
}

bool write_file_durably(const QString& path, const QByteArray& bytes, NameRule rule, QString* error)
{
    const DurableWriteFault fault = current_fault();
    const QByteArray temporary = temporary_sibling(path);
    Descriptor fd(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        return fail(error, errno);
    int code = 0;
    // A file replaced keeps the rights its owner gave it.
    struct stat existing {};
    if (rule == NameRule::replace && ::stat(QFile::encodeName(path).constData(), &existing) == 0 &&
        S_ISREG(existing.st_mode))
        ::fchmod(fd.get(), existing.st_mode & 07777);
    if (!durable_files_write_all(fd.get(), bytes, fault))
        code = errno;
    else if (fault.fail_sync)
        code = EIO;
    else if (::fsync(fd.get()) != 0)
        code = errno;
    if (!fd.close() && code == 0)
        code = errno;
    if (code == 0 && !give_name(temporary, path, rule))
        code = errno;
    if (code == 0) {
        sync_folder(path);
        return true;
    }
    ::unlink(temporary.constData());
    return fail(error, code);
}

} // namespace velqa::platform
