#include "platform/base/process_table.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velqa::platform::base {

namespace {

// 100-ns units between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kUnixEpochIn100ns = 116444736000000000ULL;
constexpr std::string_view kDeleted = " (deleted)";

FileError process_error_of(int number)
{
    return FileError{number, std::strerror(number)};
}

bool read_proc_file(const std::string& path, std::string& text)
{
    return !read_small_file(path, 65536, text);
}

// The seconds since the epoch at which the system booted ("btime" of /proc/stat).
bool boot_time_seconds(std::uint64_t& seconds)
{
    std::string stat;
    if (!read_proc_file("/proc/stat", stat))
        return false;
    const auto at = stat.find("\nbtime ");
    if (at == std::string::npos)
        return false;
    seconds = std::strtoull(stat.c_str() + at + 7, nullptr, 10);
    return seconds > 0;
}

// Field 22 of /proc/<pid>/stat, the start in clock ticks after boot. The command name (field 2)
// is in parentheses and may hold spaces and ')', so the fields are counted from the last ')'.
ProcessRead start_ticks(std::uint32_t pid, std::uint64_t& ticks)
{
    std::string stat;
    if (!read_proc_file("/proc/" + std::to_string(pid) + "/stat", stat))
        return ProcessRead::gone;
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return ProcessRead::unreadable;
    const char state = stat[close + 2];
    if (state == 'Z' || state == 'X')
        return ProcessRead::gone;
    const char* at = stat.c_str() + close + 2;
    for (int field = 3; field < 22; ++field) {
        at = std::strchr(at, ' ');
        if (at == nullptr)
            return ProcessRead::unreadable;
        ++at;
    }
    ticks = std::strtoull(at, nullptr, 10);
    return ProcessRead::found;
}

bool image_path(std::uint32_t pid, std::string& path)
{
    char buffer[PATH_MAX + kDeleted.size() + 1];
    const ssize_t size = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buffer, sizeof buffer - 1);
    if (size <= 0)
        return false;
    path.assign(buffer, static_cast<std::size_t>(size));
    if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        path.resize(path.size() - kDeleted.size());
    return true;
}

} // namespace

std::uint32_t current_process_id()
{
    return static_cast<std::uint32_t>(::getpid());
}

FileError list_process_ids(std::vector<std::uint32_t>& pids)
{
    std::vector<std::string> names;
    if (FileError error = list_folder("/proc", names))
        return error;
    pids.clear();
    for (const std::string& name : names) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(name.c_str(), &end, 10);
        if (!name.empty() && *end == '\0' && pid > 0 && pid <= INT_MAX)
            pids.push_back(static_cast<std::uint32_t>(pid));
    }
    return {};
}

ProcessRead read_process_identity(std::uint32_t pid, ProcessIdentity& identity)
{
    if (pid == 0 || pid > INT_MAX)
        return ProcessRead::gone;
    std::uint64_t ticks = 0;
    if (const ProcessRead read = start_ticks(pid, ticks); read != ProcessRead::found)
        return read;
    std::uint64_t boot = 0;
    const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
    if (!boot_time_seconds(boot) || ticks_per_second <= 0)
        return ProcessRead::unreadable;
    std::string image;
    if (!image_path(pid, image)) {
        // Ended between the two reads, or another user's process.
        std::uint64_t again = 0;
        return start_ticks(pid, again) == ProcessRead::gone ? ProcessRead::gone : ProcessRead::unreadable;
    }
    const auto tps = static_cast<std::uint64_t>(ticks_per_second);
    identity.pid = pid;
    identity.created =
        kUnixEpochIn100ns + boot * 10000000ULL + (ticks / tps) * 10000000ULL + (ticks % tps) * 10000000ULL / tps;
    identity.image = std::move(image);
    return ProcessRead::found;
}

ProcessWatch ProcessWatch::open(std::uint32_t pid, FileError& error)
{
    if (pid == 0 || pid > INT_MAX) {
        error = process_error_of(ESRCH);
        return ProcessWatch();
    }
    const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
    if (fd < 0) {
        error = process_error_of(errno);
        return ProcessWatch();
    }
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    error = {};
    ProcessWatch watch;
    watch.handle_ = SystemHandle(static_cast<int>(fd));
    return watch;
}

ProcessWatch::State ProcessWatch::state() const
{
    if (!handle_.valid())
        return State::failed;
    pollfd entry{handle_.get(), POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, 0);
        if (ready == 0)
            return State::running;
        if (ready > 0)
            return (entry.revents & (POLLIN | POLLHUP)) != 0 ? State::ended : State::failed;
        if (errno != EINTR)
            return State::failed;
    }
}

} // namespace velqa::platform::base
