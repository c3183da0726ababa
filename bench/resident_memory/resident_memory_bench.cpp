// The resident at rest: a later start (in a home an earlier start has set up) waits for its icon
// in the notification area, idles until the start's warm-ups and their trims are over, and then
// reads /proc/<pid>/smaps_rollup: resident set (RSS), proportional set (PSS, each shared page
// split between the processes that map it) and their anonymous and file-backed parts. velqa with
// its default preloads, velqa without the OCR preload (the floor the OCR engine adds to), velqa
// without any preload, and copyq, started the same way in turn, each several times: medians.
// For velqa the ONNX Runtime library's own resident pages are shown apart.
//   resident_memory_bench <path of velqa> [starts]
#include "bench/support/bench_process.h"
#include "bench/support/tray_watch.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace bench = velqa::bench;
using Clock = std::chrono::steady_clock;

// The start's warm-ups run one per event-loop turn after the icon shows, the OCR preload on a
// worker thread, and the working-set trim follows a second after the last; ten seconds leave all
// of them done, as the start-up benchmark's idle figure does.
constexpr auto IDLE_TIME = std::chrono::seconds(10);
constexpr auto TRAY_LIMIT = std::chrono::seconds(20);

struct Peer {
    std::string name;
    std::vector<std::string> args;             // program first
    std::optional<std::string> velqa_settings; // further [app] lines; none: not velqa
};

// Megabytes by smaps_rollup key (Rss, Pss, Anonymous, Pss_Anon, Pss_File, Pss_Shmem), plus
// "ort_rss" and "ort_pss": the mappings of the ONNX Runtime library.
using Figures = std::map<std::string, double>;

Figures read_rollup(pid_t pid)
{
    Figures f;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        std::istringstream in(line);
        std::string key;
        double kb = 0;
        if (in >> key >> kb && key.size() > 1 && key.back() == ':')
            f[key.substr(0, key.size() - 1)] = kb / 1024;
    }
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    bool ort = false;
    double ort_rss = 0, ort_pss = 0;
    while (std::getline(smaps, line)) {
        const auto colon = line.find(':');
        const auto dash = line.find('-');
        if (dash != std::string::npos && (colon == std::string::npos || dash < colon)) {
            ort = line.find("libonnxruntime") != std::string::npos;
            continue;
        }
        if (!ort)
            continue;
        std::istringstream in(line);
        std::string key;
        double kb = 0;
        if (!(in >> key >> kb))
            continue;
        if (key == "Rss:")
            ort_rss += kb / 1024;
        else if (key == "Pss:")
            ort_pss += kb / 1024;
    }
    f["ort_rss"] = ort_rss;
    f["ort_pss"] = ort_pss;
    return f;
}

// One start in home: the figures at rest, none when no icon came.
std::optional<Figures> start_at_rest(bench::TrayWatch& tray, const Peer& peer, const bench::FreshHome& home)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = bench::spawn(peer.args, home.environment());
    if (pid < 0)
        return std::nullopt;
    bool shown = false;
    while (!shown && Clock::now() - start < TRAY_LIMIT) {
        shown = tray.has_icon_of(pid);
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::optional<Figures> figures;
    if (shown) {
        std::this_thread::sleep_for(IDLE_TIME);
        figures = read_rollup(pid);
    }
    bench::stop(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return figures;
}

struct Column {
    const char* key;
    const char* title;
};

constexpr Column COLUMNS[] = {
    {"Rss", "RSS"},           {"Pss", "PSS"},         {"Anonymous", "anonymous"}, {"Pss_File", "PSS file"},
    {"Pss_Shmem", "PSS shm"}, {"ort_rss", "ORT RSS"}, {"ort_pss", "ORT PSS"},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: resident_memory_bench <path of velqa> [starts]\n");
        return 64;
    }
    const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::TrayWatch tray;
    if (!tray.has_tray()) {
        std::fprintf(stderr, "resident_memory_bench: no notification area on this display\n");
        return 1;
    }
    const std::string velqa = argv[1];
    const std::vector<Peer> peers = {
        {"velqa", {velqa}, std::string()},
        {"velqa-no-ocr", {velqa}, std::string("preload_ocr=false\n")},
        {"velqa-bare",
         {velqa},
         std::string("preload_ocr=false\npreload_screenshot=false\npreload_toolbar=false\npreload_clipboard=false\n")},
        {"copyq", {"copyq"}, std::nullopt},
    };
    std::printf("at rest %lld s after the tray icon of a later start; medians of %d starts; MB\n"
                "velqa-no-ocr: without the OCR preload (the floor); velqa-bare: without any preload\n\n",
                static_cast<long long>(IDLE_TIME.count()), starts);
    std::printf("%-13s", "program");
    for (const Column& c : COLUMNS)
        std::printf(" %10s", c.title);
    std::printf(" %7s\n", "starts");
    std::map<std::string, Figures> medians;
    for (const Peer& peer : peers) {
        if (!peer.velqa_settings && system(("command -v " + peer.args[0] + " >/dev/null").c_str()) != 0) {
            std::printf("%-13s not installed (bench/packages.txt)\n", peer.name.c_str());
            continue;
        }
        bench::FreshHome home;
        if (peer.velqa_settings)
            bench::write_velqa_settings(home, *peer.velqa_settings);
        start_at_rest(tray, peer, home); // sets the home up
        std::map<std::string, std::vector<double>> runs;
        int counted = 0;
        for (int run = 0; run < starts; ++run) {
            if (const auto figures = start_at_rest(tray, peer, home)) {
                ++counted;
                for (const auto& [key, value] : *figures)
                    runs[key].push_back(value);
            }
        }
        std::printf("%-13s", peer.name.c_str());
        for (const Column& c : COLUMNS) {
            const double m = bench::median(runs[c.key]);
            medians[peer.name][c.key] = m;
            std::printf(" %10.1f", m);
        }
        std::printf(" %4d/%d\n", counted, starts);
    }
    const auto ratio = [&](const char* name, const char* key) {
        const double ours = medians[name][key], theirs = medians["copyq"][key];
        return theirs > 0 && ours > 0 ? ours / theirs : -1.0;
    };
    if (medians.count("copyq")) {
        std::printf("\nvelqa / copyq: RSS %.2fx, PSS %.2fx (without the OCR preload: RSS %.2fx, PSS %.2fx)\n",
                    ratio("velqa", "Rss"), ratio("velqa", "Pss"), ratio("velqa-no-ocr", "Rss"),
                    ratio("velqa-no-ocr", "Pss"));
    }
    std::printf("the OCR preload adds RSS %.1f MB, PSS %.1f MB\n",
                medians["velqa"]["Rss"] - medians["velqa-no-ocr"]["Rss"],
                medians["velqa"]["Pss"] - medians["velqa-no-ocr"]["Pss"]);
    return 0;
}
