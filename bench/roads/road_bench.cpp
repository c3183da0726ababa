// The user's roads through the built program, each timed from what the user did to what the user
// waits for, beside the peer doing the same job: the one-shot copy of a region until the
// clipboard answers with its PNG (beside maim piped into xclip); the code scan and the text
// recognition of a region, one-shot and handed to a resident, until the result window's first
// frame is on the screen (beside ZXingReader's whole process reading the same picture); the
// editor's code scan from the button's release to the result window's first frame or, for one
// code, to its text on the clipboard; the first request of a freshly started resident; and a
// resident's start until its tray icon (beside copyq). Given a second program (another tree's
// build) the runs alternate between the two (this, the other, this …) so that the shared
// machine's load falls on both alike. The floor (road_floor beside this program: a bare Qt Widgets
// program doing the same jobs) runs the one-shot and handed-over copy and code scan and the start
// to the tray icon in the same alternation.
//   road_bench [--only one-shot|resident|editor|first|tray] <velqa> [<velqa of another tree>] [rounds]
#include "bench/support/bench_process.h"
#include "bench/support/desktop_watch.h"
#include "bench/support/shown_picture.h"
#include "bench/support/six_codes.h"
#include "bench/support/tray_watch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using velqa::bench::DesktopWatch;
using Clock = std::chrono::steady_clock;
constexpr int kDeadlineMs = 15000;
// How long after the editor's window is mapped its first frame is waited for at most.
constexpr int kEditorFrameMs = 2000;
// The first of the six codes, the one code the clipboard road reads: its text as another program
// asking for UTF8_STRING must get it.
constexpr const char* kOneCodeText = "velqa first qr";

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Waits up to ms for the request's process to end, and ends it past that with its line on the
// error output: a hand-over that never answers must not hold the next road.
void reap_within(pid_t pid, int ms)
{
    const Clock::time_point start = Clock::now();
    while (ms_since(start) < ms) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fprintf(stderr, "the request's process %d had not ended %d ms after its road; stopped\n", int(pid), ms);
    velqa::bench::stop(pid);
}

// One run: the process started with a fresh home, the clock stopped when `arrived` first holds
// (polled every half millisecond) or, for a peer that ends with its job, at its exit; the process
// then ended. -1 when it never arrived. With answer_outlives the answer may come after the
// process has ended (a clipboard served by a process it left behind).
double run(const std::vector<std::string>& command, const std::function<bool(pid_t)>& arrived,
           bool exit_arrives = false, const velqa::bench::FreshHome* resident_home = nullptr,
           bool answer_outlives = false)
{
    velqa::bench::FreshHome own_home;
    if (!resident_home)
        velqa::bench::write_velqa_settings(own_home);
    const velqa::bench::FreshHome& home = resident_home ? *resident_home : own_home;
    const Clock::time_point start = Clock::now();
    const pid_t pid = velqa::bench::spawn(command, home.environment());
    double ms = -1;
    bool ended = false;
    while (pid > 0 && ms_since(start) < kDeadlineMs) {
        if (arrived(pid)) {
            ms = ms_since(start);
            break;
        }
        int status = 0;
        if (!ended && waitpid(pid, &status, WNOHANG) == pid) {
            // Handed to a resident, the process ends with the hand-over and the resident goes on.
            const bool exited_well = exit_arrives && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (exited_well || arrived(pid))
                return ms_since(start);
            if (!resident_home && !answer_outlives)
                return -1;
            ended = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!ended)
        velqa::bench::stop(pid);
    return ms;
}

// The peer's shell pipeline; its clipboard owner (xclip) lives on until the clipboard is taken.
double run_shell(const std::string& line, const std::function<bool(pid_t)>& arrived)
{
    return run({"/bin/sh", "-c", line}, arrived, false, nullptr, true);
}

struct Row {
    std::string label;
    std::vector<double> ms;
};

void print_row(const Row& row)
{
    std::vector<double> good;
    for (double v : row.ms)
        if (v >= 0)
            good.push_back(v);
    const int failed = int(row.ms.size() - good.size());
    if (good.empty()) {
        std::printf("%-58s no run arrived (%d failed)\n", row.label.c_str(), failed);
        return;
    }
    std::printf("%-58s median %7.1f ms  best %7.1f ms  %zu/%zu\n", row.label.c_str(), velqa::bench::median(good),
                *std::min_element(good.begin(), good.end()), good.size(), row.ms.size());
}

std::string region_argument(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

std::string maim_geometry(const QRect& r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
}

// The six codes above a line of text, the picture every road reads.
QImage road_picture()
{
    const QImage codes = velqa::bench::six_codes();
    if (codes.isNull())
        return {};
    QImage page(codes.width(), codes.height() + 60, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, codes);
    QFont font = painter.font();
    font.setPixelSize(28);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(30, codes.height(), codes.width() - 60, 60), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("The quick brown fox jumps over the lazy dog 1234"));
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: road_bench [--only one-shot|resident|editor|first|tray] <velqa> [<velqa of "
                             "another tree>] [rounds]\n");
        return 64;
    }
    // --only one-shot|resident|editor|first|tray: one group of roads, e.g. to trace one of them.
    const std::filesystem::path own_folder = std::filesystem::path(argv[0]).parent_path();
    std::string only;
    if (argc > 3 && std::strcmp(argv[1], "--only") == 0) {
        only = argv[2];
        argv += 2;
        argc -= 2;
    }
    const std::string velqa = argv[1];
    const std::string other = argc > 2 && std::atoi(argv[2]) == 0 ? argv[2] : std::string();
    const int rounds = std::max(3, std::atoi(argv[argc - 1]) > 0 ? std::atoi(argv[argc - 1]) : 9);

    const QImage picture = road_picture();
    if (picture.isNull()) {
        std::printf("zint or qrencode missing: nothing measured\n");
        return 1;
    }
    QTemporaryDir folder;
    const QString codes_file = folder.filePath(QStringLiteral("six_codes.png"));
    velqa::bench::six_codes().save(codes_file);

    QLabel shown;
    velqa::bench::show_on_top(shown, picture);
    const Clock::time_point shown_at = Clock::now();
    while (!(shown.windowHandle() && shown.windowHandle()->isExposed()) && ms_since(shown_at) < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QRect whole(shown.geometry().topLeft(), picture.size());
    const QRect codes_only(whole.topLeft(), velqa::bench::six_codes().size());
    const QSize first_code = velqa::bench::qrencode(kOneCodeText).size();
    const QRect one_code(whole.topLeft(), first_code + QSize(45, 45));
    const QRect text_only(whole.left(), codes_only.bottom() + 1, whole.width(), 60);

    // A tree's program and, for the roads handed to it, its resident in its own home; the floor
    // takes the copy's and the code scan's roads and the start only.
    struct Tree {
        std::string program;
        std::string label;
        bool floor = false;
        velqa::bench::FreshHome home;
        pid_t resident = -1;
    };
    std::vector<std::unique_ptr<Tree>> trees;
    trees.push_back(std::make_unique<Tree>(Tree{velqa, "velqa ", false, {}, -1}));
    if (!other.empty())
        trees.push_back(std::make_unique<Tree>(Tree{other, "other tree ", false, {}, -1}));
    const std::string floor_program = (own_folder / "road_floor").lexically_normal().string();
    if (std::filesystem::exists(floor_program))
        trees.push_back(std::make_unique<Tree>(Tree{floor_program, "floor: bare Qt Widgets, ", true, {}, -1}));
    // With copy_single, one code read is copied at once: the editor's one-code road ends at the
    // clipboard. The other roads run with the settings a user starts with.
    const auto start_residents = [&](bool copy_single = false) {
        velqa::bench::TrayWatch tray;
        for (auto& tree : trees) {
            velqa::bench::write_velqa_settings(tree->home, copy_single ? "barcode_copy_single=true\n" : "");
            tree->resident = velqa::bench::spawn({tree->program}, tree->home.environment());
            const Clock::time_point start = Clock::now();
            while (tree->resident > 0 && !tray.has_icon_of(tree->resident) && ms_since(start) < kDeadlineMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The resident's warm-ups run after its icon: let them end before the first request.
        std::this_thread::sleep_for(std::chrono::seconds(3));
    };

    DesktopWatch display;
    const auto png_arrived = [&](pid_t) { return display.clipboard_has_png(); };
    // A road: the command's arguments, whether it ends at the clipboard (else at a window) and
    // whether the floor does its job too.
    struct Road {
        const char* name;
        std::vector<std::string> arguments;
        bool clipboard;
        bool floor;
    };
    const Road roads[] = {
        {"copy --region, start to image/png", {"--capture=copy", "--region", region_argument(whole)}, true, true},
        {"scan_code --region, start to window",
         {"--capture=scan_code", "--region", region_argument(codes_only)},
         false,
         true},
        {"ocr --region, start to window", {"--capture=ocr", "--region", region_argument(text_only)}, false, false},
    };
    // What a window road waits for: a new window of the process on the screen (mapped) and its
    // first frame there (painted). A clipboard road has only the second.
    struct Timing {
        double mapped = -1, frame = -1;
    };
    // Waits, from start, for a window of `owner` not among `known` to be mapped and painted over
    // each of the screens given.
    struct WindowWait {
        DesktopWatch& display;
        std::set<xcb_window_t> known;
        std::vector<const DesktopWatch::Screen*> screens;
        Clock::time_point start;
        Timing timing;
        std::set<xcb_window_t> now;
        bool operator()(pid_t owner)
        {
            now = display.windows_of(owner);
            for (xcb_window_t w : now) {
                if (known.count(w))
                    continue;
                if (timing.mapped < 0)
                    timing.mapped = ms_since(start);
                if (display.painted(w, screens)) {
                    timing.frame = ms_since(start);
                    return true;
                }
            }
            return false;
        }
    };
    const auto run_road = [&](Tree& tree, const Road& road, bool to_resident) -> Timing {
        std::vector<std::string> command{tree.program};
        command.insert(command.end(), road.arguments.begin(), road.arguments.end());
        const pid_t resident = to_resident ? tree.resident : -1;
        if (road.clipboard) {
            display.take_clipboard();
            return {-1, run(command, png_arrived, false, to_resident ? &tree.home : nullptr, true)};
        }
        // The resident's own windows (its tray icon, a window kept ready) are there before.
        const DesktopWatch::Screen before = display.screen();
        WindowWait wait{display,   resident > 0 ? display.windows_of(resident) : std::set<xcb_window_t>{},
                        {&before}, Clock::now(),
                        {},        {}};
        const auto shown = [&](pid_t pid) { return wait(resident > 0 ? resident : pid); };
        wait.start = Clock::now();
        const double ms = run(command, shown, false, to_resident ? &tree.home : nullptr);
        if (ms < 0)
            wait.timing.frame = -1;
        if (resident > 0) {
            display.close_new_windows(resident, wait.known);
        } else {
            for (xcb_window_t w : wait.now)
                display.close(w);
        }
        return wait.timing;
    };

    // The editor's road: the request opens the editor, a hand drags over the region and the clock
    // runs from the button's release until the result window's first frame is on the screen or,
    // for one code, its text is on the clipboard.
    const auto editor_road = [&](Tree& tree, const QRect& region, bool to_clipboard) -> Timing {
        const std::set<xcb_window_t> before = display.windows_of(tree.resident);
        const DesktopWatch::Screen desktop = display.screen();
        display.take_clipboard();
        // The request's process waits for the job's end, which is the release below: the hand
        // waits for the editor's window instead, and the process is reaped after the road.
        const pid_t request = velqa::bench::spawn({tree.program, "--capture=scan_code"}, tree.home.environment());
        // Ready once its window is there and its first frame on the screen, when that frame
        // differs from the desktop (a loaded machine can take seconds to it).
        WindowWait editor{display, before, {&desktop}, Clock::now(), {}, {}};
        while (!editor(tree.resident) && ms_since(editor.start) < kDeadlineMs &&
               (editor.timing.mapped < 0 || ms_since(editor.start) - editor.timing.mapped < kEditorFrameMs))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        display.hold_drag_over(region.left(), region.top(), region.width(), region.height());
        // The result window is painted once its place shows neither the desktop nor the editor.
        const DesktopWatch::Screen selecting = display.screen();
        WindowWait wait{display, display.windows_of(tree.resident), {&desktop, &selecting}, Clock::now(), {}, {}};
        display.button(false);
        while (ms_since(wait.start) < kDeadlineMs) {
            if (to_clipboard ? display.clipboard_text() == kOneCodeText : wait(tree.resident)) {
                if (to_clipboard)
                    wait.timing.frame = ms_since(wait.start);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        display.close_new_windows(tree.resident, before);
        reap_within(request, kDeadlineMs);
        return wait.timing;
    };

    // The rows of a window road: its first frame, and when it was mapped.
    struct Rows {
        Row frame, mapped;
        void add(const Timing& t)
        {
            frame.ms.push_back(t.frame);
            mapped.ms.push_back(t.mapped);
        }
        void print(bool with_mapped) const
        {
            print_row(frame);
            if (with_mapped)
                print_row(mapped);
        }
    };
    const auto rows_for = [&](const Tree& tree, const std::string& name) {
        return Rows{{tree.label + name, {}}, {tree.label + name + ", mapped", {}}};
    };

    std::printf("Each road from the process's start, median and best of %d runs (machine shared%s)\n", rounds,
                other.empty() ? "" : "; the two trees alternate");
    std::printf("a window arrives with its first frame on the screen (\"mapped\": when it was mapped)\n");
    std::printf("the picture: six codes over a line of text, %dx%d\n\n", picture.width(), picture.height());
    start_residents();
    for (const bool to_resident : {false, true}) {
        if (!only.empty() && only != (to_resident ? "resident" : "one-shot"))
            continue;
        for (const Road& road : roads) {
            const std::string how = to_resident ? "to its resident " : "one-shot ";
            std::vector<Tree*> runners;
            for (auto& tree : trees)
                if (!tree->floor || road.floor)
                    runners.push_back(tree.get());
            std::vector<Rows> rows;
            for (Tree* tree : runners) {
                rows.push_back(rows_for(*tree, how + road.name));
                run_road(*tree, road, to_resident); // the first start pays alone for the disk cache
            }
            for (int i = 0; i < rounds; ++i)
                for (std::size_t t = 0; t < runners.size(); ++t)
                    rows[t].add(run_road(*runners[t], road, to_resident));
            for (const Rows& row : rows)
                row.print(!road.clipboard);
        }
    }
    // The editor's roads and the first requests are velqa's trees' only.
    std::vector<Tree*> programs;
    for (auto& tree : trees)
        if (!tree->floor)
            programs.push_back(tree.get());
    const std::pair<const char*, std::pair<QRect, bool>> editor_roads[] = {
        {"editor scan_code, six codes, release to window", {codes_only, false}},
        {"editor scan_code, one code, release to clipboard", {one_code, true}},
    };
    for (const auto& [name, road] : editor_roads) {
        if (!only.empty() && only != "editor")
            continue;
        if (road.second) {
            for (auto& tree : trees)
                velqa::bench::stop(std::exchange(tree->resident, -1));
            start_residents(true);
        }
        std::vector<Rows> rows;
        for (Tree* tree : programs) {
            rows.push_back(rows_for(*tree, name));
            editor_road(*tree, road.first, road.second);
        }
        for (int i = 0; i < rounds; ++i)
            for (std::size_t t = 0; t < programs.size(); ++t)
                rows[t].add(editor_road(*programs[t], road.first, road.second));
        for (const Rows& row : rows)
            row.print(!road.second);
    }
    // The first request a resident gets after its start, as a user's first scan of the day: what
    // the start left undone, or left for the request, shows here only.
    if (only.empty() || only == "first") {
        std::vector<Rows> scans, editors;
        for (Tree* tree : programs) {
            scans.push_back(rows_for(*tree, "first request, scan_code --region, start to window"));
            editors.push_back(rows_for(*tree, "first request, editor six codes, release to window"));
        }
        for (int i = 0; i < rounds; ++i) {
            for (std::size_t t = 0; t < programs.size(); ++t) {
                for (auto& tree : trees)
                    velqa::bench::stop(std::exchange(tree->resident, -1));
                start_residents();
                scans[t].add(run_road(*programs[t], roads[1], true));
                for (auto& tree : trees)
                    velqa::bench::stop(std::exchange(tree->resident, -1));
                start_residents();
                editors[t].add(editor_road(*programs[t], codes_only, false));
            }
        }
        for (const Rows& row : scans)
            row.print(true);
        for (const Rows& row : editors)
            row.print(true);
    }
    for (auto& tree : trees)
        velqa::bench::stop(std::exchange(tree->resident, -1));

    // The start of the day: a resident started in a home an earlier start has set up, until its
    // icon is in the notification area, beside copyq started the same way (each alternating).
    if (only.empty() || only == "tray") {
        struct Starter {
            std::string label;
            std::string program;
            velqa::bench::FreshHome home;
        };
        std::vector<std::unique_ptr<Starter>> starters;
        for (auto& tree : trees)
            starters.push_back(
                std::make_unique<Starter>(Starter{tree->label + "start to tray icon", tree->program, {}}));
        starters.push_back(std::make_unique<Starter>(Starter{"peer: copyq, start to tray icon", "copyq", {}}));
        velqa::bench::TrayWatch tray;
        const auto start_to_tray = [&](Starter& starter) {
            const Clock::time_point start = Clock::now();
            const pid_t pid = velqa::bench::spawn({starter.program}, starter.home.environment());
            double ms = -1;
            while (pid > 0 && ms_since(start) < kDeadlineMs) {
                if (tray.has_icon_of(pid)) {
                    ms = ms_since(start);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            // Its start's warm-ups end before it is stopped, as a day's start would.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            velqa::bench::stop(pid);
            return ms;
        };
        std::vector<Row> rows;
        for (auto& starter : starters) {
            if (starter->program != "copyq")
                velqa::bench::write_velqa_settings(starter->home);
            rows.push_back({starter->label, {}});
            start_to_tray(*starter); // sets up the home, as the first start of a user did
        }
        for (int i = 0; i < rounds; ++i)
            for (std::size_t s = 0; s < starters.size(); ++s)
                rows[s].ms.push_back(start_to_tray(*starters[s]));
        for (const Row& row : rows)
            print_row(row);
    }

    Row maim{"peer: maim | xclip -t image/png, start to image/png", {}};
    Row zxing{"peer: ZXingReader on the six codes' PNG, process", {}};
    Row zxing_one{"peer: ZXingReader on the one code's PNG, process", {}};
    const QString one_code_file = folder.filePath(QStringLiteral("one_code.png"));
    picture.copy(QRect(QPoint(0, 0), one_code.size())).save(one_code_file);
    const std::string pipeline = "maim -g " + maim_geometry(whole) + " | xclip -selection clipboard -t image/png";
    for (int i = 0; i < rounds; ++i) {
        display.take_clipboard();
        maim.ms.push_back(run_shell(pipeline, png_arrived));
        zxing.ms.push_back(run(
            {"ZXingReader", codes_file.toStdString()}, [](pid_t) { return false; }, true));
        zxing_one.ms.push_back(run(
            {"ZXingReader", one_code_file.toStdString()}, [](pid_t) { return false; }, true));
    }
    print_row(maim);
    print_row(zxing);
    print_row(zxing_one);
    return 0;
}
