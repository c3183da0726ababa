#pragma once
// What the benchmarks that start the program share: a fresh home per start, spawning with a
// given environment, stopping in order, and the median of a run.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace velqa::bench {

namespace fs = std::filesystem;

inline double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A fresh home and data folders for one start, removed afterwards.
struct FreshHome {
    FreshHome()
    {
        char pattern[] = "/tmp/velqa-bench-home-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~FreshHome() { fs::remove_all(path); }
    std::vector<std::string> environment() const
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            for (const char* drop :
                 {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "VELQA_TEST_SANDBOX="})
                if (entry.rfind(drop, 0) == 0)
                    goto skip;
            env.push_back(entry);
        skip:;
        }
        env.push_back("HOME=" + path);
        env.push_back("XDG_CONFIG_HOME=" + path + "/config");
        env.push_back("XDG_DATA_HOME=" + path + "/data");
        env.push_back("XDG_CACHE_HOME=" + path + "/cache");
        env.push_back("VELQA_TEST_SANDBOX=" + path + "/sandbox");
        return env;
    }
    std::string path;
};

// velqa's settings file in a fresh home, marked as run before so that a start goes straight to
// its resident instead of the first start's welcome wizard, with further [app] lines.
inline void write_velqa_settings(const FreshHome& home, const std::string& app_lines = {})
{
    const fs::path folder = fs::path(home.path) / "sandbox/roaming/Velqa";
    fs::create_directories(folder);
    // A tree from before the mark moved to the machine's store (a VELQA_OTHER_TREE) reads it here.
    std::ofstream(folder / "settings.ini") << "[app]\nhas_run_before=true\n" << app_lines;
    // That the machine has seen a start is bound to the machine: its store, where the program
    // marks it.
    const fs::path machine = fs::path(home.path) / "sandbox/roaming/velqa-registry/software/velqa";
    fs::create_directories(machine);
    std::ofstream(machine / "toolsettings.ini") << "[app]\nhas_run_before=true\n";
}

inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, bool quiet = true)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A failed spawn gives -1, which kill() would take as every process of the user: never signal it.
inline void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace velqa::bench
