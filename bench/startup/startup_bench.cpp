// Start-up of a resident tray program: time from the spawn to its icon in the notification area,
// and the resident set size after 10 s of idling; velqa beside the peers started the same way.
// velqa also runs with the OCR engine not preloaded ("velqa-ocr0"), to show what the rest holds.
// Then velqa's forwarded start ("--pin" against the running instance), process start to exit.
//   startup_bench <path of velqa>
#include "bench/support/bench_process.h"
#include "bench/support/tray_watch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using velqa::bench::FreshHome;
using velqa::bench::median;
using velqa::bench::spawn;
using velqa::bench::stop;
using velqa::bench::TrayWatch;

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int TRAY_RUNS = 5;
constexpr int FORWARD_RUNS = 20;
constexpr auto IDLE_TIME = std::chrono::seconds(10);
constexpr auto TRAY_LIMIT = std::chrono::seconds(20);

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Peer {
    std::string name;
    std::vector<std::string> args; // program first
    std::string settings;          // further [app] lines of velqa's settings file in a fresh home
};

// What a peer finds in a fresh home before its first start.
void prepare_home(const Peer& peer, const FreshHome& home)
{
    // A first start of velqa shows the welcome wizard before its tray icon; the figure is the
    // start without it.
    if (peer.name.rfind("velqa", 0) == 0)
        velqa::bench::write_velqa_settings(home, peer.settings);
}

double rss_mb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

// Spawns the peer and waits for a new window in the notification area; -1 when none came.
std::optional<double> start_to_tray(TrayWatch& tray, const Peer& peer, const FreshHome& home, pid_t& pid)
{
    const Clock::time_point start = Clock::now();
    pid = spawn(peer.args, home.environment());
    if (pid < 0)
        return std::nullopt;
    while (Clock::now() - start < TRAY_LIMIT) {
        if (tray.has_icon_of(pid))
            return ms_since(start);
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return std::nullopt;
}

struct StartFigures {
    std::vector<double> to_tray;
    double idle_rss = -1;
};

// One start in the given home: the time to the icon, and on request the idle RSS before the stop.
void start_once(TrayWatch& tray, const Peer& peer, const FreshHome& home, bool idle, StartFigures& figures)
{
    pid_t pid = -1;
    const std::optional<double> ms = start_to_tray(tray, peer, home, pid);
    if (ms)
        figures.to_tray.push_back(*ms);
    if (idle && ms && pid > 0) {
        std::this_thread::sleep_for(IDLE_TIME);
        figures.idle_rss = rss_mb(pid);
    }
    if (pid > 0)
        stop(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// A first start has no settings yet (a program may greet the user and finish its set-up first);
// a later start is the everyday one at sign-in, in a home that an earlier start has set up.
void measure_peer(TrayWatch& tray, const Peer& peer)
{
    StartFigures first;
    for (int run = 0; run < TRAY_RUNS; ++run) {
        FreshHome home;
        prepare_home(peer, home);
        start_once(tray, peer, home, run == 0, first);
    }
    StartFigures later;
    {
        FreshHome home;
        prepare_home(peer, home);
        StartFigures set_up;
        start_once(tray, peer, home, false, set_up);
        for (int run = 0; run < TRAY_RUNS; ++run)
            start_once(tray, peer, home, run == 0, later);
    }
    std::printf("%-10s %12.1f %12.1f %10zu/%d %12.1f %12.1f\n", peer.name.c_str(), median(first.to_tray),
                median(later.to_tray), first.to_tray.size() + later.to_tray.size(), 2 * TRAY_RUNS, first.idle_rss,
                later.idle_rss);
}

void measure_forwarded(TrayWatch& tray, const std::string& velqa)
{
    FreshHome home;
    pid_t resident = -1;
    if (!start_to_tray(tray, {"velqa", {velqa}, ""}, home, resident) || resident < 0) {
        std::printf("forwarded start: the resident instance did not come up\n");
        return;
    }
    const std::string image = home.path + "/pin.png";
    {
        // A 1x1 PNG is enough: the resident instance only queues the path.
        static const unsigned char png[] = {
            0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0,    0,    0,    0x0d, 0x49, 0x48, 0x44, 0x52, 0,    0,
            0,    1,    0,    0,    0,    1,    8,    6,    0,    0,    0,    0x1f, 0x15, 0xc4, 0x89, 0,    0,    0,
            0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0,    0x05, 0,    0x01, 0xff,
            0x89, 0x99, 0x3d, 0x1d, 0,    0,    0,    0,    0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
        std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    }
    std::vector<double> times;
    int failures = 0;
    for (int run = 0; run < FORWARD_RUNS; ++run) {
        const Clock::time_point start = Clock::now();
        const pid_t pid = spawn({velqa, "--pin", image}, home.environment());
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            times.push_back(ms_since(start));
        else
            ++failures;
    }
    stop(resident);
    std::printf("\nforwarded start (velqa --pin against the running instance), process start to exit:\n"
                "  median %.1f ms of %zu (failed %d); target none given, reported as measured\n",
                median(times), times.size(), failures);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench <path of velqa>\n");
        return 64;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TrayWatch tray;
    if (!tray.has_tray()) {
        std::fprintf(stderr, "startup_bench: no notification area on this display\n");
        return 1;
    }
    const std::vector<Peer> peers = {
        {"velqa", {argv[1]}, ""},
        // The same with the OCR engine not preloaded: what the rest of the program holds while
        // idle, and so the state after the engine is released.
        {"velqa-ocr0", {argv[1]}, "preload_ocr=false\n"},
        {"flameshot", {"flameshot"}, ""},
        {"copyq", {"copyq"}, ""},
    };
    std::printf("start to tray icon: median of %d first starts (fresh home) and of %d later starts (a home an\n"
                "earlier start has set up); idle RSS after %lld s of each kind\n",
                TRAY_RUNS, TRAY_RUNS, static_cast<long long>(IDLE_TIME.count()));
    std::printf("targets for velqa: to the tray at or below the faster peer, idle RSS under 40 MB\n\n");
    std::printf("%-10s %12s %12s %12s %12s %12s\n", "program", "first (ms)", "later (ms)", "runs", "RSS first",
                "RSS later");
    for (const Peer& peer : peers) {
        if (peer.name != "velqa" && system(("command -v " + peer.args[0] + " >/dev/null").c_str()) != 0) {
            std::printf("%-10s not installed (bench/packages.txt)\n", peer.name.c_str());
            continue;
        }
        measure_peer(tray, peer);
    }
    measure_forwarded(tray, argv[1]);
    return 0;
}
