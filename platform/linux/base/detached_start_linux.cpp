#include "platform/base/detached_start.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace velqa::platform::base {

namespace {

// posix_spawn's attribute and file-action objects, destroyed when they go.
struct SpawnSetup {
    posix_spawnattr_t attributes{};
    posix_spawn_file_actions_t actions{};
    int status = 0;

    SpawnSetup()
    {
        status = ::posix_spawnattr_init(&attributes);
        if (status == 0)
            status = ::posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup()
    {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    int prepare(const std::string& folder)
    {
        if (status != 0)
            return status;
        if (const int failed = ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK))
            return failed;
        sigset_t none;
        sigemptyset(&none);
        if (const int failed = ::posix_spawnattr_setsigmask(&attributes, &none))
            return failed;
        if (const int failed = ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0))
            return failed;
        for (const int stream : {1, 2}) {
            if (const int failed = ::posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_WRONLY, 0))
                return failed;
        }
        if (!folder.empty())
            return ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        return 0;
    }
};

} // namespace

FileError start_detached(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, std::uint32_t& pid)
{
    SpawnSetup setup;
    if (const int failed = setup.prepare(folder))
        return FileError{failed, std::strerror(failed)};
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (const int failed =
            ::posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ))
        return FileError{failed, std::strerror(failed)};
    pid = static_cast<std::uint32_t>(child);
    return {};
}

} // namespace velqa::platform::base
