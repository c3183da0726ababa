// One code's text to the clipboard, over 29 pictures of one code each (bench/support/single_codes.h),
// with copying a single code on: each road is timed until another program asking the clipboard for
// UTF8_STRING gets the code's exact text, not only until the clipboard changes hands.
//   editor: a resident gets --capture=scan_code, a hand drags over the code with XTest, from the
//           button's release;
//   resident: --capture=scan_code --region over the code handed to a resident, from the start;
//   one-shot: the same request as a process of its own, from the start.
// The clipboard's change of owner is printed beside each road ("owner"), so that a road whose owner
// changes long before its text is served shows where its time lies. Given a second program
// (another tree's build) its runs alternate with this tree's.
//   single_code_roads [--only editor|resident|one-shot] [--pictures <part of their names>] <velqa>
//                     [<velqa of another tree>] [rounds]
#include "bench/support/bench_process.h"
#include "bench/support/desktop_watch.h"
#include "bench/support/shown_picture.h"
#include "bench/support/single_codes.h"
#include "bench/support/tray_watch.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using velqa::bench::DesktopWatch;
using Clock = std::chrono::steady_clock;
constexpr int kDeadlineMs = 15000;
// The code's rectangle on the screen grown by this much: a hand's drag or a region given around
// a code takes some of what surrounds it.
constexpr int kAround = 12;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// When a road's clipboard changed hands and when its text was served, from the road's start;
// -1 when it never did.
struct Arrival {
    double owner = -1, text = -1;
};

// Polls the clipboard from start until another program serves exactly `text`, whether the
// request's process still runs or has ended (a one-shot start leaves its clipboard served behind
// it); `last` keeps any other text served on the way.
Arrival wait_for_text(DesktopWatch& display, Clock::time_point start, const std::string& text, std::string* last)
{
    Arrival arrival;
    while (ms_since(start) < kDeadlineMs) {
        if (arrival.owner < 0 && display.clipboard_taken_over())
            arrival.owner = ms_since(start);
        if (arrival.owner >= 0) {
            const std::optional<std::string> served = display.clipboard_text();
            if (served == text) {
                arrival.text = ms_since(start);
                return arrival;
            }
            if (served && last)
                *last = *served;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return arrival;
}

// Waits up to ms for a process to end, and stops it past that.
void reap_within(pid_t pid, int ms)
{
    const Clock::time_point start = Clock::now();
    while (pid > 0 && ms_since(start) < ms) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (pid > 0)
        std::fprintf(stderr, "the request's process %d had not ended after %d ms; stopped\n", int(pid), ms);
    velqa::bench::stop(pid);
}

std::string region_argument(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

struct Tree {
    std::string program;
    std::string label;
    velqa::bench::FreshHome home;
    pid_t resident = -1;
};

// A resident in the tree's home with copying a single code on, started until its icon is in the
// notification area and its warm-ups are done.
void start_resident(Tree& tree)
{
    velqa::bench::stop(std::exchange(tree.resident, -1));
    velqa::bench::write_velqa_settings(tree.home, "barcode_copy_single=true\n");
    velqa::bench::TrayWatch tray;
    tree.resident = velqa::bench::spawn({tree.program}, tree.home.environment());
    const Clock::time_point start = Clock::now();
    while (tree.resident > 0 && !tray.has_icon_of(tree.resident) && ms_since(start) < kDeadlineMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::seconds(3));
}

// The request's process from its start until the text is served; a one-shot start in a home of its
// own, a request handed to the resident in the resident's.
Arrival region_road(DesktopWatch& display, Tree& tree, const QRect& region, const std::string& text, bool one_shot,
                    std::string* last)
{
    velqa::bench::FreshHome own_home;
    velqa::bench::write_velqa_settings(own_home, "barcode_copy_single=true\n");
    const velqa::bench::FreshHome& home = one_shot ? own_home : tree.home;
    display.take_clipboard();
    const Clock::time_point start = Clock::now();
    const pid_t pid = velqa::bench::spawn({tree.program, "--capture=scan_code", "--region", region_argument(region)},
                                          home.environment());
    const Arrival arrival = pid > 0 ? wait_for_text(display, start, text, last) : Arrival{};
    reap_within(pid, 2000);
    // A one-shot start's clipboard server lets go once the clipboard is taken from it.
    display.take_clipboard();
    return arrival;
}

// The editor's road: the request opens the editor over the screen, a hand drags over the code and
// the clock runs from the button's release.
Arrival editor_road(DesktopWatch& display, Tree& tree, const QRect& region, const std::string& text, std::string* last)
{
    const std::set<xcb_window_t> before = display.windows_of(tree.resident);
    const DesktopWatch::Screen desktop = display.screen();
    const pid_t request = velqa::bench::spawn({tree.program, "--capture=scan_code"}, tree.home.environment());
    const Clock::time_point opened = Clock::now();
    bool ready = false;
    while (!ready && ms_since(opened) < kDeadlineMs) {
        for (xcb_window_t w : display.windows_of(tree.resident))
            ready = ready || (!before.count(w) && display.painted(w, {&desktop}));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    display.hold_drag_over(region.left(), region.top(), region.width(), region.height());
    display.take_clipboard();
    const Clock::time_point released = Clock::now();
    display.button(false);
    const Arrival arrival = ready ? wait_for_text(display, released, text, last) : Arrival{};
    display.close_new_windows(tree.resident, before);
    reap_within(request, kDeadlineMs);
    return arrival;
}

struct Samples {
    std::vector<double> owner, text;
    int runs = 0;
    void add(const Arrival& a)
    {
        ++runs;
        if (a.text >= 0) {
            text.push_back(a.text);
            owner.push_back(a.owner);
        }
    }
};

void print_samples(const std::string& label, const Samples& s)
{
    if (s.text.empty()) {
        std::printf("%-52s no run arrived (0/%d)\n", label.c_str(), s.runs);
        return;
    }
    std::printf("%-52s median %7.1f ms  best %7.1f ms  %zu/%d  (owner: median %6.1f ms)\n", label.c_str(),
                velqa::bench::median(s.text), *std::min_element(s.text.begin(), s.text.end()), s.text.size(), s.runs,
                velqa::bench::median(s.owner));
}

// Shows the picture and waits until it is on the screen.
QRect show_picture(QLabel& shown, const QImage& picture)
{
    velqa::bench::show_on_top(shown, picture);
    shown.raise();
    const Clock::time_point at = Clock::now();
    while (!(shown.windowHandle() && shown.windowHandle()->isExposed()) && ms_since(at) < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const Clock::time_point settling = Clock::now();
    while (ms_since(settling) < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return shown.geometry();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string only, pictures;
    while (argc > 3 && (std::strcmp(argv[1], "--only") == 0 || std::strcmp(argv[1], "--pictures") == 0)) {
        (std::strcmp(argv[1], "--only") == 0 ? only : pictures) = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: single_code_roads [--only editor|resident|one-shot] [--pictures <part of their "
                             "names>] <velqa> [<velqa of another tree>] [rounds]\n");
        return 64;
    }
    const std::string other = argc > 2 && std::atoi(argv[2]) == 0 ? argv[2] : std::string();
    const int rounds = std::max(1, std::atoi(argv[argc - 1]) > 0 ? std::atoi(argv[argc - 1]) : 3);
    const std::vector<velqa::bench::SingleCode> codes = velqa::bench::single_codes();
    if (codes.empty()) {
        std::printf("zint or qrencode missing: nothing measured\n");
        return 1;
    }
    std::vector<std::unique_ptr<Tree>> trees;
    trees.push_back(std::make_unique<Tree>(Tree{argv[1], "velqa ", {}, -1}));
    if (!other.empty())
        trees.push_back(std::make_unique<Tree>(Tree{other, "other tree ", {}, -1}));
    for (auto& tree : trees)
        start_resident(*tree);

    const char* const road_names[] = {"editor", "resident", "one-shot"};
    const char* const road_labels[] = {"editor, release to the code's text", "scan_code --region to its resident",
                                       "one-shot scan_code --region"};
    std::map<std::pair<int, int>, Samples> all; // (road, tree)
    DesktopWatch display;
    QLabel shown;
    std::printf("%zu pictures of one code, %d rounds each; until a client asking for UTF8_STRING gets the exact "
                "text (machine shared%s)\n",
                codes.size(), rounds, other.empty() ? "" : "; the two trees alternate");
    for (const velqa::bench::SingleCode& code : codes) {
        if (!code.name.contains(QString::fromStdString(pictures)))
            continue;
        const QRect on_screen = show_picture(shown, code.picture);
        const QRect region =
            code.code.translated(on_screen.topLeft()).adjusted(-kAround, -kAround, kAround, kAround) & on_screen;
        const std::string text = code.text.toStdString();
        std::string line = "  " + code.name.toStdString() + " (" + std::to_string(code.picture.width()) + "x" +
                           std::to_string(code.picture.height()) + "):";
        for (int road = 0; road < 3; ++road) {
            if (!only.empty() && only != road_names[road])
                continue;
            std::map<int, Samples> here;
            std::string last;
            for (int round = 0; round < rounds; ++round) {
                for (std::size_t t = 0; t < trees.size(); ++t) {
                    Tree& tree = *trees[t];
                    if (tree.resident <= 0 || waitpid(tree.resident, nullptr, WNOHANG) == tree.resident)
                        start_resident(tree);
                    const Arrival a = road == 0 ? editor_road(display, tree, region, text, &last)
                                                : region_road(display, tree, region, text, road == 2, &last);
                    here[int(t)].add(a);
                    all[{road, int(t)}].add(a);
                }
            }
            for (std::size_t t = 0; t < trees.size(); ++t) {
                const Samples& s = here[int(t)];
                char cell[96];
                std::snprintf(cell, sizeof cell, " %s%s %.1f", t ? "/" : "", t ? "" : road_names[road],
                              s.text.empty() ? -1.0 : velqa::bench::median(s.text));
                line += cell;
                if (int(s.text.size()) < s.runs)
                    line += " (" + std::to_string(s.text.size()) + " of " + std::to_string(s.runs) + ")";
            }
            if (!last.empty())
                line += " [served instead: \"" + last + "\"]";
        }
        std::printf("%s ms\n", line.c_str());
    }
    std::printf("\n");
    for (int road = 0; road < 3; ++road)
        for (std::size_t t = 0; t < trees.size(); ++t)
            if (all.count({road, int(t)}))
                print_samples(trees[t]->label + road_labels[road], all[{road, int(t)}]);
    for (auto& tree : trees)
        velqa::bench::stop(std::exchange(tree->resident, -1));
    return 0;
}
