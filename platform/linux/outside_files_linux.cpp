/*
 * Loads one whole regular file into memory under a size limit. The file is opened first and then
 * judged by its descriptor, so the file that was checked is the one that is read. The caller's
 * bytes are replaced only when the end was reached; a failure leaves them alone and gives its
 * reason through error, which may be null.
 */
#include "platform/base/outside_files.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqa::platform {

namespace {

bool outside_files_fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

QString system_reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Reads to the end; at most max_bytes + 1 bytes, so a file that grows is still bounded.
bool read_to_end(int fd, qint64 max_bytes, QByteArray* bytes, QString* error)
{
    constexpr qint64 kChunk = 1 << 20;
    QByteArray data;
    // With max_bytes 10 the first pass asks for 11 bytes: getting 10 leads to one more read that
    // finds the end, getting 11 leaves the loop as too large.
    while (data.size() <= max_bytes) {
        const qsizetype before = data.size();
        data.resize(before + std::min(kChunk, max_bytes + 1 - before));
        const ssize_t n = ::read(fd, data.data() + before, static_cast<size_t>(data.size() - before));
        if (n < 0 && errno == EINTR) {
            // Drops the room just added, which would otherwise count as data read.
            data.resize(before);
            continue;
        }
        if (n < 0)
            return outside_files_fail(error, system_reason(errno));
        data.resize(before + n);
        if (n == 0) {
            *bytes = std::move(data);
            return true;
        }
    }
    return outside_files_fail(error, QStringLiteral("File too large"));
}

} // namespace

bool read_regular_file(const QString& path, qint64 max_bytes, QByteArray* bytes, QString* error)
{
    // O_NONBLOCK: opening a FIFO with no writer, or a device, returns at once instead of waiting.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return outside_files_fail(error, system_reason(errno));
    struct stat st {};
    bool ok = false;
    if (::fstat(fd, &st) != 0)
        outside_files_fail(error, system_reason(errno));
    else if (!S_ISREG(st.st_mode))
        outside_files_fail(error, QStringLiteral("Not a regular file"));
    else if (st.st_size > max_bytes)
        outside_files_fail(error, QStringLiteral("File too large"));
    else
        ok = read_to_end(fd, max_bytes, bytes, error);
    ::close(fd);
    return ok;
}

} // namespace velqa::platform
