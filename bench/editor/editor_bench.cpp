// The capture editor: time from a hotkey press (XTest) to the editor on screen, seen by another
// client as the first change of the screen's pixels (mapped and painted), beside the reference
// peer started the same way; a whole-process quick save of the first monitor to PNG beside the
// command-line grabbers writing the same area; then the resident memory of the editor open over
// a 3840 x 2160 desktop beside the size of the image itself.
//   editor_bench <path of velqa> <path of editor_memory_probe>
#include "bench/support/bench_process.h"
#include "tests/support/x11_driver.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using velqa::bench::FreshHome;
using velqa::bench::median;
using velqa::bench::spawn;
using velqa::bench::stop;
using velqa::bench::write_velqa_settings;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int RUNS = 10;
constexpr auto LIMIT = std::chrono::seconds(10);

// A block of the screen's pixels at the centre of the first monitor, read as another client.
class ScreenWatch {
  public:
    explicit ScreenWatch(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {}
    std::string sample() const
    {
        auto* reply = xcb_get_image_reply(
            c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 400, 300, 16, 16, ~0u), nullptr);
        if (!reply)
            return {};
        std::string bytes(reinterpret_cast<const char*>(xcb_get_image_data(reply)), xcb_get_image_data_length(reply));
        free(reply);
        return bytes;
    }
    // Milliseconds until the pixels differ from (or equal, with back) the baseline; -1 at the limit.
    double wait(const std::string& baseline, Clock::time_point start, bool back = false) const
    {
        while (Clock::now() - start < LIMIT) {
            if ((sample() == baseline) == back)
                return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return -1;
    }

  private:
    xcb_connection_t* c_;
    xcb_window_t root_;
};

bool wait_for_file_text(const fs::path& folder, const std::string& text)
{
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(30)) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            std::ifstream in(entry.path());
            std::stringstream all;
            all << in.rdbuf();
            if (all.str().find(text) != std::string::npos)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

double steady_ms(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

// Opens the editor n times; open() triggers it, close() dismisses it. starts, when given, gets
// the moment of each measured trigger on the monotonic clock, in milliseconds.
std::vector<double> measure(velqa::test::X11Driver& input, const ScreenWatch& screen, const std::function<void()>& open,
                            const std::function<void()>& close, std::vector<double>* starts = nullptr)
{
    std::vector<double> times;
    for (int i = 0; i < RUNS; ++i) {
        input.move_to(400 + 8, 300 + 8);
        input.sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string baseline = screen.sample();
        const auto start = Clock::now();
        open();
        const double ms = screen.wait(baseline, start);
        if (ms < 0)
            break;
        times.push_back(ms);
        if (starts)
            starts->push_back(steady_ms(start));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        close();
        if (screen.wait(baseline, Clock::now(), true) < 0)
            break;
    }
    return times;
}

// Milliseconds from the start of the command to its end with a file written into folder; -1
// when it failed or wrote nothing.
double run_to_file(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto start = Clock::now();
    const pid_t pid = spawn(args, env);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.file_size() > 0)
            return ms;
    return -1;
}

std::vector<double> repeat_to_file(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                   const fs::path& folder)
{
    std::vector<double> times;
    for (int i = 0; i < RUNS; ++i) {
        const double ms = run_to_file(args, env, folder);
        if (ms < 0)
            break;
        times.push_back(ms);
    }
    return times;
}

// The editor's own account of each opening, in the order of the log: when the request arrived
// (monotonic milliseconds) and the phases after it.
struct Opening {
    double requested_at = -1;
    std::vector<std::pair<std::string, double>> phases;
};

std::vector<Opening> read_openings(const fs::path& folder)
{
    static const std::string marker = "[Timing] Editor opened | requested at ";
    std::vector<Opening> openings;
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(marker);
            if (at == std::string::npos)
                continue;
            Opening opening;
            std::istringstream rest(line.substr(at + marker.size()));
            rest >> opening.requested_at;
            std::string part;
            while (std::getline(rest, part, '|')) {
                const size_t eq = part.find('=');
                if (eq == std::string::npos)
                    continue;
                const size_t begin = part.find_first_not_of(' ');
                opening.phases.emplace_back(part.substr(begin, eq - begin), std::atof(part.c_str() + eq + 1));
            }
            openings.push_back(std::move(opening));
        }
    }
    return openings;
}

// The median of each phase over the measured openings, with the time before the request (the
// key reaching the program) and after the first frame (the server and the compositor putting it
// on screen) taken from the outside measurement.
void report_phases(const std::vector<Opening>& openings, const std::vector<double>& starts,
                   const std::vector<double>& times)
{
    if (openings.size() != starts.size() || openings.empty()) {
        std::printf("    phases: %zu log lines for %zu openings, not shown\n", openings.size(), starts.size());
        return;
    }
    std::vector<std::string> names{"key to request"};
    for (const auto& [name, ms] : openings.front().phases)
        names.push_back(name);
    names.push_back("to screen");
    std::vector<std::vector<double>> values(names.size());
    for (size_t i = 0; i < openings.size(); ++i) {
        const double before = openings[i].requested_at - starts[i];
        double inside = 0;
        values.front().push_back(before);
        for (size_t p = 0; p < openings[i].phases.size() && p + 1 < names.size() - 1; ++p) {
            values[p + 1].push_back(openings[i].phases[p].second);
            inside += openings[i].phases[p].second;
        }
        values.back().push_back(times[i] - before - inside);
    }
    std::printf("    phases (median ms):");
    for (size_t p = 0; p < names.size(); ++p)
        std::printf("%s %s %.1f", p ? "," : "", names[p].c_str(), median(values[p]));
    std::printf("\n    phases of the first opening (ms):");
    for (size_t p = 0; p < names.size(); ++p)
        std::printf("%s %s %.1f", p ? "," : "", names[p].c_str(), values[p].front());
    std::printf("\n");
}

void report(const char* name, const std::vector<double>& times)
{
    if (times.empty()) {
        std::printf("  %-34s  not measured\n", name);
        return;
    }
    std::printf("  %-34s  median %7.1f ms  best %7.1f ms  (%zu runs)\n", name, median(times),
                *std::min_element(times.begin(), times.end()), times.size());
}

// A white window under the watched block: the editor dims what lies outside its selection, and
// dimmed black (the bare desktop) would stay black.
xcb_window_t show_white_backdrop(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 300, 200, 240, 240, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    xcb_flush(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: editor_bench <velqa> <editor_memory_probe>\n");
        return 2;
    }
    velqa::test::X11Driver input;
    if (!input.ok()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const ScreenWatch screen(input.connection(), input.root());
    const xcb_window_t backdrop = show_white_backdrop(input.connection(), input.root());
    std::printf("Hotkey or command to the editor on screen (machine shared and loaded):\n");

    {
        FreshHome home;
        write_velqa_settings(home);
        // An English system, so that the log line the start is awaited by is the English one.
        std::vector<std::string> env = home.environment();
        env.push_back("LC_ALL=en_US.UTF-8");
        env.push_back("LANG=en_US.UTF-8");
        const pid_t velqa = spawn({argv[1]}, env);
        const bool ready =
            wait_for_file_text(fs::path(home.path) / "sandbox/local/Velqa/Logs", "Start-up preload finished");
        std::vector<double> times;
        std::vector<double> starts;
        if (ready)
            times = measure(
                input, screen,
                [&] {
                    input.key(XK_Control_L, true);
                    input.tap(XK_1);
                    input.key(XK_Control_L, false);
                    input.sync();
                },
                [&] {
                    input.button(3, true);
                    input.button(3, false);
                    input.sync();
                },
                &starts);
        report("velqa (ctrl+1, XTest)", times);
        // The first opening after the start would pay the process's one-time work if the
        // start-up's warm-ups left any.
        if (times.size() > 1)
            std::printf("    first opening %.1f ms, the later ones median %.1f ms\n", times.front(),
                        median(std::vector<double>(times.begin() + 1, times.end())));
        const fs::path logs = fs::path(home.path) / "sandbox/local/Velqa/Logs";
        std::vector<Opening> openings;
        for (auto deadline = Clock::now() + std::chrono::seconds(5);
             (openings = read_openings(logs)).size() < starts.size() && Clock::now() < deadline;)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        report_phases(openings, starts, times);
        stop(velqa);
    }
    {
        FreshHome home;
        const pid_t daemon = spawn({"flameshot"}, home.environment());
        std::this_thread::sleep_for(std::chrono::seconds(3));
        std::vector<pid_t> guis;
        const std::vector<double> times = measure(
            input, screen,
            [&] {
                guis.push_back(spawn({"flameshot", "gui"}, home.environment()));
            },
            [&] {
                input.tap(XK_Escape);
                input.sync();
            });
        report("reference: flameshot gui (daemon up)", times);
        for (pid_t pid : guis)
            stop(pid);
        stop(daemon);
    }
    std::printf("  target: velqa median under 60 ms\n\n");
    std::fflush(stdout);

    // The pointer on the first monitor: velqa's --full takes the screen under it.
    input.move_to(400, 300);
    input.sync();
    std::printf("Whole process: the first monitor to a PNG file (machine shared and loaded):\n");
    {
        FreshHome home;
        const fs::path out = fs::path(home.path) / "out";
        const auto env = home.environment();
        report("velqa --capture=quick_save --full",
               repeat_to_file({argv[1], "--capture=quick_save", "--full", "--save", out.string()}, env, out));
        report("scrot (monitor 0)", repeat_to_file({"scrot", "-M", "0", (out / "s.png").string()}, env, out));
        report("maim (same area)", repeat_to_file({"maim", "-g", "1920x1080+0+0", (out / "m.png").string()}, env, out));
        report("flameshot screen -n 0 -p",
               repeat_to_file({"flameshot", "screen", "-n", "0", "-p", out.string()}, env, out));
    }
    std::printf("  target: velqa at most half of scrot's time\n\n");
    std::fflush(stdout);

    xcb_destroy_window(input.connection(), backdrop);
    xcb_flush(input.connection());

    // The memory probe prints its own lines.
    const pid_t probe = spawn(
        {argv[2]},
        [] {
            std::vector<std::string> env;
            for (char** e = environ; *e; ++e)
                env.emplace_back(*e);
            return env;
        }(),
        false);
    int status = 0;
    waitpid(probe, &status, 0);
    return 0;
}
