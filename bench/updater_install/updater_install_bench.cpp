// The updater's installation file steps on a large executable beside cp + sync, and the processor
// time of the worker's waiting polls (see README.md).
#include "platform/base/plain_files.h"
#include "platform/base/process_table.h"
#include "updater/durable_copy.h"
#include "updater/handshake_files.h"
#include "updater/installed_processes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace velqa;
using Clock = std::chrono::steady_clock;

// Writes the given number of 1 MiB blocks and truncates a file that already exists, so zero
// megabytes leaves an empty file.
void write_file(const std::string& path, std::size_t megabytes, char fill)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 20, fill);
    for (std::size_t at = 0; at < megabytes; ++at) {
        // The first byte of each block is its index cut to one byte, so neighbouring blocks
        // differ; the pattern repeats after 256 blocks.
        block[0] = static_cast<char>(at);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The updater's steps: backup copy, new copy, move over the installed file (each durable).
double install_once(const std::string& folder)
{
    const updater::UpdaterConfig config;
    platform::base::FileStatus like;
    // Read before the clock starts; both copies below are given this same status.
    platform::base::file_status(folder + "/installed", like);
    // The previous round's backup is removed outside the timed part, so each round starts without
    // one.
    platform::base::remove_file(folder + "/backup.exe");
    const auto start = Clock::now();
    // The chain stops at the first step that reports an error, so the installed file is replaced
    // only once both copies have succeeded. From the second round on, the installed file already
    // holds the staged content, but its size is unchanged and so is the amount of work.
    if (updater::copy_durably(config, folder + "/installed", folder + "/backup.exe", like) ||
        updater::copy_durably(config, folder + "/staged", folder + "/new.exe", like) ||
        updater::move_over(folder + "/new.exe", folder + "/installed")) {
        std::fprintf(stderr, "the install steps failed\n");
        std::exit(1);
    }
    return seconds_since(start);
}

// Copies the same two files with cp, each followed by a sync, and leaves out the final move. The
// time includes starting the shell, and sync flushes other pending writes on the machine too, so a
// busy disk raises this figure.
double floor_once(const std::string& folder)
{
    const auto start = Clock::now();
    const std::string command = "cp '" + folder + "/installed' '" + folder + "/floor-a' && sync && cp '" + folder +
                                "/staged' '" + folder + "/floor-b' && sync";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "cp failed\n");
        std::exit(1);
    }
    return seconds_since(start);
}

// utime + stime of one thread of this process, in seconds.
double thread_cpu_seconds(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The thread name stands in parentheses and may itself hold spaces or a closing parenthesis,
    // so splitting starts after the last one. Skipping two characters lands on field 3.
    const auto close = text.rfind(')');
    std::vector<std::string> fields;
    std::string field;
    for (char c : text.substr(close + 2)) {
        if (c == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // fields[0] is field 3; utime and stime are fields 14 and 15.
    const double ticks = std::stod(fields.at(11)) + std::stod(fields.at(12));
    // With 100 ticks a second, 150 ticks are 1.5 seconds.
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The share of one processor the calling thread takes while it waits.
template <typename Wait> double poll_cpu_percent(Wait wait, int seconds)
{
    // The task folder in /proc is named by the kernel's thread id, and the id is taken here, so
    // this must run on the thread that does the waiting.
    const auto tid = static_cast<pid_t>(::syscall(SYS_gettid));
    const double before = thread_cpu_seconds(tid);
    const auto start = Clock::now();
    wait(std::chrono::seconds(seconds));
    // Divides by the time that really passed, not by the requested limit: 0.3 s of processor time
    // over 60 s gives 0.5 percent.
    return 100.0 * (thread_cpu_seconds(tid) - before) / seconds_since(start);
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const int wait_seconds = argc > 3 ? std::atoi(argv[3]) : 60;
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char pattern[] = "/var/tmp/velqa-install-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr)
        return 1;
    const std::string folder = made;
    write_file(folder + "/installed", megabytes, 'a');
    write_file(folder + "/staged", megabytes, 'b');

    double best_install = 1e9;
    double best_floor = 1e9;
    for (int round = 0; round < rounds; ++round) {
        // Both measurements alternate within a round, so a change in disk load tends to touch
        // both; the fastest round of each is kept.
        best_install = std::min(best_install, install_once(folder));
        best_floor = std::min(best_floor, floor_once(folder));
    }
    const std::string title = "install of a " + std::to_string(megabytes) + " MB executable";
    std::printf("%-44s %10s\n", title.c_str(), "seconds");
    std::printf("%-44s %10.3f\n", "velqa (backup, new copy, move, syncs)", best_install);
    std::printf("%-44s %10.3f\n", "floor (cp + sync, twice)", best_floor);
    std::printf("%-44s %10.2f  (target <= 1.30)\n", "ratio", best_install / best_floor);

    const updater::Result<updater::WorkerFolder> worker =
        updater::WorkerFolder::open(folder + "/0123456789abcdef0123456789abcdef");
    std::vector<platform::base::ProcessWatch> watches;
    platform::base::FileError error;
    // The watched process is this one, which cannot end during the wait, so the check runs for its
    // whole limit.
    watches.push_back(platform::base::ProcessWatch::open(platform::base::current_process_id(), error));
    double look = 0;
    double check = 0;
    // Nothing here writes go.json, so this look also runs to its limit. Both waits run at once,
    // yet each counts only its own thread's time, so neither adds to the other.
    std::thread first(
        [&] { look = poll_cpu_percent([&](auto limit) { worker.value().wait_for("go.json", limit); }, wait_seconds); });
    std::thread second([&] {
        check = poll_cpu_percent([&](auto limit) { updater::wait_until_ended(watches, limit); }, wait_seconds);
    });
    // The results are written by the threads and may be read only after both joins.
    first.join();
    second.join();
    std::printf("%-44s %10s\n", "processor time of a wait", "percent");
    std::printf("%-44s %10.3f  (target < 1)\n", "25 ms look for a hand-over file", look);
    std::printf("%-44s %10.3f  (target < 1)\n", "50 ms check of a running process", check);
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}
