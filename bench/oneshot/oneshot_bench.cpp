// A one-shot save of the screen as a PNG file, process start to exit: velqa on its own, velqa
// handing the request to its running instance, the peers given the same job, and the floor (this
// program re-started to grab the root window and write it with libpng at the same deflate level
// and row filters). Every run must leave a complete PNG behind to count.
//   oneshot_bench <path of velqa>
#include "bench/support/bench_process.h"
#include "bench/support/tray_watch.h"

#include <png.h>
#include <xcb/xcb.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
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

constexpr int RUNS = 15;
constexpr int PNG_LEVEL = 6; // the "medium" compression of the settings
const char* const FLOOR_SWITCH = "--floor";

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A file whose signature and closing chunk are in place: the writer has finished it.
bool complete_png(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    return bytes.size() > 20 && bytes.compare(0, 8, signature) == 0 && bytes.compare(bytes.size() - 8, 4, "IEND") == 0;
}

std::vector<fs::path> pngs_in(const fs::path& folder)
{
    std::vector<fs::path> out;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.path().extension() == ".png")
            out.push_back(entry.path());
    return out;
}

const xcb_screen_t* default_screen(xcb_connection_t* c, int screen_number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number; ++i)
        xcb_screen_next(&it);
    return it.data;
}

// The first monitor of the test desktop, whose two monitors stand side by side, as "WxH+0+0":
// every program times the same job, one monitor's pixels.
std::string first_monitor_geometry()
{
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
    std::string geometry;
    if (!xcb_connection_has_error(c)) {
        const xcb_screen_t* screen = default_screen(c, screen_number);
        geometry =
            std::to_string(screen->width_in_pixels / 2) + "x" + std::to_string(screen->height_in_pixels) + "+0+0";
    }
    xcb_disconnect(c);
    return geometry;
}

std::string first_monitor; // first_monitor_geometry(), for the peers' command lines

// The floor: grab the first monitor-sized root image and write it as an RGB PNG.
int write_floor(const char* path)
{
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_screen_t* screen = default_screen(c, screen_number);
    const int width = screen->width_in_pixels / 2;
    const int height = screen->height_in_pixels;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, width, height, ~0u),
                            nullptr),
        &free);
    if (!image)
        return 1;
    const std::uint8_t* pixels = xcb_get_image_data(image.get());
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        std::fclose(out);
        return 1;
    }
    png_init_io(png, out);
    png_set_compression_level(png, PNG_LEVEL);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_set_bgr(png);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels + std::size_t(y) * width * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0 ? 0 : 1;
}

struct Job {
    std::string name;
    // The command for a run writing into folder (its own file name where the program takes one).
    std::vector<std::string> (*command)(const std::string& program, const fs::path& folder);
    std::string program;
};

struct Figures {
    std::vector<double> ms;
    int failures = 0;
};

// Runs the job RUNS times in home; a run counts when it exits 0 with one complete PNG written.
Figures measure(const Job& job, const FreshHome& home, const fs::path& watched)
{
    Figures figures;
    for (int run = 0; run < RUNS; ++run) {
        const fs::path folder = fs::path(home.path) / ("out" + std::to_string(run));
        fs::create_directories(folder);
        const std::size_t before = pngs_in(watched.empty() ? folder : watched).size();
        const Clock::time_point start = Clock::now();
        const pid_t pid = spawn(job.command(job.program, folder), home.environment());
        int status = 0;
        if (pid > 0)
            waitpid(pid, &status, 0);
        const double ms = ms_since(start);
        const fs::path where = watched.empty() ? folder : watched;
        // A resident writes on its own time: the figure is still the process's, the file must come.
        bool written = false;
        for (int i = 0; i < 500 && !written; ++i) {
            const std::vector<fs::path> files = pngs_in(where);
            written = files.size() > before && complete_png(files.back());
            if (!written)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && written)
            figures.ms.push_back(ms);
        else
            ++figures.failures;
    }
    return figures;
}

void print(const std::string& name, const Figures& f)
{
    if (f.ms.empty()) {
        std::printf("%-28s no run succeeded (%d failed)\n", name.c_str(), f.failures);
        return;
    }
    std::printf("%-28s %10.1f %10.1f %6zu/%d\n", name.c_str(), median(f.ms),
                *std::min_element(f.ms.begin(), f.ms.end()), f.ms.size(), RUNS);
}

bool installed(const std::string& program)
{
    return system(("command -v " + program + " >/dev/null").c_str()) == 0;
}

// Starts the resident instance in home; it takes requests once its icon is in the tray.
pid_t start_resident(const std::string& velqa, const FreshHome& home)
{
    TrayWatch tray;
    velqa::bench::write_velqa_settings(home);
    const pid_t pid = spawn({velqa}, home.environment());
    for (int i = 0; i < 4000 && pid > 0 && !tray.has_icon_of(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return pid;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], FLOOR_SWITCH) == 0)
        return write_floor(argv[2]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: oneshot_bench <path of velqa>\n");
        return 64;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string self = fs::canonical("/proc/self/exe").string();
    first_monitor = first_monitor_geometry();
    std::printf("a full-screen PNG, process start to exit: median and best of %d runs\n", RUNS);
    std::printf("targets for velqa: at most scrot's time on its own, at most half of it handed to a resident\n\n");
    std::printf("%-28s %10s %10s %8s\n", "program", "median ms", "best ms", "runs");
    {
        FreshHome home;
        print("velqa (no resident)",
              measure({"velqa",
                       [](const std::string& p, const fs::path& f) {
                           return std::vector<std::string>{p, "--capture=quick_save", "--full", "--save", f.string()};
                       },
                       argv[1]},
                      home, {}));
    }
    {
        FreshHome home;
        const pid_t resident = start_resident(argv[1], home);
        const fs::path saved = fs::path(home.path) / "sandbox/Pictures"; // the sandboxed picture folder
        print("velqa (to its resident)",
              measure({"velqa",
                       [](const std::string& p, const fs::path&) {
                           return std::vector<std::string>{p, "--capture=quick_save", "--full"};
                       },
                       argv[1]},
                      home, saved));
        stop(resident);
    }
    const std::vector<Job> peers = {
        {"scrot",
         [](const std::string& p, const fs::path& f) {
             return std::vector<std::string>{p, "-M", "0", (f / "shot.png").string()};
         },
         "scrot"},
        {"maim",
         [](const std::string& p, const fs::path& f) {
             return std::vector<std::string>{p, "-g", first_monitor, (f / "shot.png").string()};
         },
         "maim"},
    };
    for (const Job& peer : peers) {
        if (!installed(peer.program)) {
            std::printf("%-28s not installed (bench/packages.txt)\n", peer.name.c_str());
            continue;
        }
        FreshHome home;
        print(peer.name, measure(peer, home, {}));
    }
    FreshHome home;
    print("floor (xcb + libpng level 6)",
          measure({"floor",
                   [](const std::string& p, const fs::path& f) {
                       return std::vector<std::string>{p, FLOOR_SWITCH, (f / "shot.png").string()};
                   },
                   self},
                  home, {}));
    return 0;
}
