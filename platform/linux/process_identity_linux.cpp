#include "platform/base/process_identity.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace velqa::platform {

namespace {

// 100-ns units between 1601-01-01 and 1970-01-01, so that start times read like the
// creation times the instance record has always held.
constexpr std::uint64_t kUnixEpochIn100ns = 116444736000000000ULL;

bool valid_pid(std::int64_t pid)
{
    return pid > 0 && pid <= INT_MAX;
}

QByteArray read_small_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024);
}

// The seconds since the epoch at which the system booted ("btime" of /proc/stat).
std::optional<std::uint64_t> boot_time_seconds()
{
    const QByteArray stat = read_small_file(QStringLiteral("/proc/stat"));
    for (const QByteArray& line : stat.split('\n')) {
        if (!line.startsWith("btime "))
            continue;
        bool ok = false;
        const std::uint64_t value = line.mid(6).trimmed().toULongLong(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

// Field 22 of /proc/<pid>/stat (clock ticks after boot) and whether the process is alive.
// The command name (field 2) is in parentheses and may itself hold spaces and ')', so the
// fields are counted from the last ')'.
std::optional<std::uint64_t> start_ticks(std::int64_t pid)
{
    const QByteArray stat = read_small_file(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // fields[0] is field 3 (state), so field 22 is fields[19].
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return std::nullopt;
    bool ok = false;
    const std::uint64_t ticks = fields[19].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return ticks;
}

} // namespace

QString executable_path(std::int64_t pid)
{
    if (!valid_pid(pid))
        return {};
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

std::optional<ProcessInfo> query_process(std::int64_t pid)
{
    if (!valid_pid(pid))
        return std::nullopt;
    const auto ticks = start_ticks(pid);
    const auto boot = boot_time_seconds();
    const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
    if (!ticks || !boot || ticks_per_second <= 0)
        return std::nullopt;

    ProcessInfo info;
    const std::uint64_t tps = static_cast<std::uint64_t>(ticks_per_second);
    info.start_time =
        kUnixEpochIn100ns + *boot * 10000000ULL + (*ticks / tps) * 10000000ULL + (*ticks % tps) * 10000000ULL / tps;
    // A deleted or replaced executable reads as "<path> (deleted)": the name is still the file's.
    QString path = executable_path(pid);
    if (path.endsWith(QStringLiteral(" (deleted)")))
        path.chop(10);
    info.exe_name = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    // The owner of /proc/<pid> is the process's effective user.
    struct stat st {};
    info.same_user =
        ::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &st) == 0 && st.st_uid == ::geteuid();
    return info;
}

bool terminate_process(std::int64_t pid)
{
    if (!valid_pid(pid))
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

bool ask_process_to_end(std::int64_t pid)
{
    if (!valid_pid(pid))
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

} // namespace velqa::platform
