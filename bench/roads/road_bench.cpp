// The user's roads through the built program, each timed from the process's start to what the
// user waits for, beside the peer doing the same job: the one-shot copy of a region until the
// clipboard answers with its PNG (beside maim piped into xclip), the one-shot code scan of a
// region over six codes until the result window is on the screen (beside ZXingReader's whole
// process reading the same picture), and the one-shot recognition of a region until its window is
// on the screen. Given a second program (another tree's build) the runs alternate between the two
// (this, the other, this …) so that the shared machine's load falls on both alike.
//   road_bench [--only one-shot|resident|editor|first] <velqa> [<velqa of another tree>] [rounds]
#include "bench/support/bench_process.h"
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
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDeadlineMs = 15000;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The benchmark's own X connection: the clipboard's owner and answer, and the windows a process
// has on the screen.
class DesktopWatch {
  public:
    DesktopWatch()
    {
        int screen_number = 0;
        connection_ = xcb_connect(nullptr, &screen_number);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screen_number; ++i)
            xcb_screen_next(&it);
        root_ = it.data->root;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          it.data->root_visual, 0, nullptr);
        clipboard_ = atom("CLIPBOARD");
        png_ = atom("image/png");
        utf8_ = atom("UTF8_STRING");
        incr_ = atom("INCR");
        property_ = atom("VELQA_ROAD_BENCH");
        pid_ = atom("_NET_WM_PID");
        protocols_ = atom("WM_PROTOCOLS");
        delete_window_ = atom("WM_DELETE_WINDOW");
    }
    ~DesktopWatch() { xcb_disconnect(connection_); }

    // Takes the clipboard so that the next owner is the program under test; never answers.
    void take_clipboard()
    {
        xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // Whether another program owns the clipboard and answers a request for image/png with a PNG.
    bool clipboard_has_png() { return clipboard_answers(png_); }

    // Whether another program owns the clipboard and answers a request for text.
    bool clipboard_has_text() { return clipboard_answers(utf8_); }

    // The pointer as a hand moves it, through XTest.
    void move_to(int x, int y)
    {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, x, y, 0);
        sync();
    }
    void button(bool down)
    {
        xcb_test_fake_input(connection_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_WINDOW_NONE, 0, 0, 0);
        sync();
    }

  private:
    void sync() { free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    bool clipboard_answers(xcb_atom_t target)
    {
        auto* owner =
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr);
        const bool other = owner && owner->owner != XCB_WINDOW_NONE && owner->owner != window_;
        free(owner);
        if (!other)
            return false;
        xcb_convert_selection(connection_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        const Clock::time_point asked = Clock::now();
        while (ms_since(asked) < 2000) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            const bool notify = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
            const bool answered =
                notify && reinterpret_cast<xcb_selection_notify_event_t*>(event)->property != XCB_ATOM_NONE;
            free(event);
            if (notify)
                return answered && (target != png_ || property_is_png());
        }
        return false;
    }

  public:
    // The viewable windows of the process at least 100 pixels wide (a window manager's frame
    // holds each one level down).
    std::set<xcb_window_t> windows_of(pid_t pid)
    {
        std::set<xcb_window_t> found;
        search(root_, pid, 0, found);
        return found;
    }

    // Asks a window to close, as the window manager's close button does.
    void close(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols_;
        message.data.data32[0] = delete_window_;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

  private:
    xcb_atom_t atom(const char* name)
    {
        auto* reply =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        free(reply);
        return value;
    }

    bool property_is_png()
    {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 4),
            nullptr);
        bool png = false;
        if (reply) {
            // A large answer comes in pieces (INCR): its start is the clipboard's answer.
            const auto* bytes = static_cast<const unsigned char*>(xcb_get_property_value(reply));
            png = reply->type == incr_ ||
                  (xcb_get_property_value_length(reply) >= 4 && std::memcmp(bytes, "\x89PNG", 4) == 0);
        }
        free(reply);
        return png;
    }

    void search(xcb_window_t window, pid_t pid, int depth, std::set<xcb_window_t>& found)
    {
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        if (!tree)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        for (int i = 0; i < count; ++i) {
            if (window_pid(children[i]) == pid && viewable_and_wide(children[i]))
                found.insert(children[i]);
            else if (depth < 1)
                search(children[i], pid, depth + 1, found);
        }
        free(tree);
    }

    pid_t window_pid(xcb_window_t window)
    {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, pid_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
        free(reply);
        return pid;
    }

    bool viewable_and_wide(xcb_window_t window)
    {
        auto* attributes =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        const bool wide = geometry && geometry->width >= 100;
        free(geometry);
        return viewable && wide;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0, window_ = 0;
    xcb_atom_t clipboard_ = 0, png_ = 0, utf8_ = 0, incr_ = 0, property_ = 0, pid_ = 0, protocols_ = 0,
               delete_window_ = 0;
};

// One run: the process started with a fresh home, the clock stopped when `arrived` first holds
// (polled every half millisecond) or, for a peer that ends with its job, at its exit; the process
// then ended. -1 when it never arrived.
double run(const std::vector<std::string>& command, const std::function<bool(pid_t)>& arrived,
           bool exit_arrives = false, const velqa::bench::FreshHome* resident_home = nullptr)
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
            if (!resident_home)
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
    return run({"/bin/sh", "-c", line}, arrived);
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
        std::fprintf(
            stderr,
            "usage: road_bench [--only one-shot|resident|editor|first] <velqa> [<velqa of another tree>] [rounds]\n");
        return 64;
    }
    // --only one-shot|resident|editor|first: one group of roads, e.g. to trace one of them.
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
    shown.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    shown.setPixmap(QPixmap::fromImage(picture));
    const QPoint at = QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(40, 40);
    shown.setGeometry(QRect(at, picture.size()));
    shown.show();
    const Clock::time_point shown_at = Clock::now();
    while (!(shown.windowHandle() && shown.windowHandle()->isExposed()) && ms_since(shown_at) < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QRect whole(shown.geometry().topLeft(), picture.size());
    const QRect codes_only(whole.topLeft(), velqa::bench::six_codes().size());
    const QSize first_code = velqa::bench::qrencode("velqa first qr").size();
    const QRect one_code(whole.topLeft(), first_code + QSize(45, 45));
    const QRect text_only(whole.left(), codes_only.bottom() + 1, whole.width(), 60);

    // A tree's program and, for the roads handed to it, its resident in its own home.
    struct Tree {
        std::string program;
        velqa::bench::FreshHome home;
        pid_t resident = -1;
    };
    std::vector<std::unique_ptr<Tree>> trees;
    for (const std::string& program : {velqa, other})
        if (!program.empty())
            trees.push_back(std::make_unique<Tree>(Tree{program, {}, -1}));
    const auto start_residents = [&] {
        velqa::bench::TrayWatch tray;
        for (auto& tree : trees) {
            // One code read is copied at once: the editor's one-code road ends at the clipboard.
            velqa::bench::write_velqa_settings(tree->home, "barcode_copy_single=true\n");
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
    // A road: the command's arguments and whether it ends at the clipboard (else at a window).
    struct Road {
        const char* name;
        std::vector<std::string> arguments;
        bool clipboard;
    };
    const Road roads[] = {
        {"copy --region, start to image/png", {"--capture=copy", "--region", region_argument(whole)}, true},
        {"scan_code --region, start to window",
         {"--capture=scan_code", "--region", region_argument(codes_only)},
         false},
        {"ocr --region, start to window", {"--capture=ocr", "--region", region_argument(text_only)}, false},
    };
    const auto run_road = [&](Tree& tree, const Road& road, bool to_resident) {
        std::vector<std::string> command{tree.program};
        command.insert(command.end(), road.arguments.begin(), road.arguments.end());
        const pid_t resident = to_resident ? tree.resident : -1;
        if (road.clipboard) {
            display.take_clipboard();
            return run(command, png_arrived, false, to_resident ? &tree.home : nullptr);
        }
        // The resident's own windows (its tray icon, a window kept ready) are there before.
        const std::set<xcb_window_t> before = resident > 0 ? display.windows_of(resident) : std::set<xcb_window_t>{};
        std::set<xcb_window_t> now;
        const auto shown = [&](pid_t pid) {
            now = display.windows_of(resident > 0 ? resident : pid);
            return std::any_of(now.begin(), now.end(), [&](xcb_window_t w) { return !before.count(w); });
        };
        const double ms = run(command, shown, false, to_resident ? &tree.home : nullptr);
        for (xcb_window_t w : now)
            if (!before.count(w))
                display.close(w);
        const Clock::time_point closing = Clock::now();
        while (resident > 0 && display.windows_of(resident).size() > before.size() && ms_since(closing) < 5000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return ms;
    };

    // The editor's road: the request opens the editor, a hand drags over the region and the clock
    // runs from the button's release until the result window is on the screen or, for one code,
    // its text is on the clipboard.
    const auto editor_road = [&](Tree& tree, const QRect& region, bool to_clipboard) -> double {
        const std::set<xcb_window_t> before = display.windows_of(tree.resident);
        const auto opened = [&](const std::set<xcb_window_t>& known) {
            const std::set<xcb_window_t> now = display.windows_of(tree.resident);
            return std::any_of(now.begin(), now.end(), [&](xcb_window_t w) { return !known.count(w); });
        };
        display.take_clipboard();
        const pid_t request = velqa::bench::spawn({tree.program, "--capture=scan_code"}, tree.home.environment());
        waitpid(request, nullptr, 0);
        Clock::time_point start = Clock::now();
        while (!opened(before) && ms_since(start) < kDeadlineMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(400)); // the editor takes input
        display.move_to(region.left(), region.top());
        display.button(true);
        for (int step = 1; step <= 6; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            display.move_to(region.left() + region.width() * step / 6, region.top() + region.height() * step / 6);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250)); // the selection is painted
        const std::set<xcb_window_t> editor = display.windows_of(tree.resident);
        start = Clock::now();
        display.button(false);
        double ms = -1;
        while (ms_since(start) < kDeadlineMs) {
            if (to_clipboard ? display.clipboard_has_text() : opened(editor)) {
                ms = ms_since(start);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const Clock::time_point closing = Clock::now();
        while (display.windows_of(tree.resident).size() > before.size() && ms_since(closing) < 5000) {
            for (xcb_window_t w : display.windows_of(tree.resident))
                if (!before.count(w))
                    display.close(w);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ms;
    };

    std::printf("Each road from the process's start, median and best of %d runs (machine shared%s)\n", rounds,
                other.empty() ? "" : "; the two trees alternate");
    std::printf("the picture: six codes over a line of text, %dx%d\n\n", picture.width(), picture.height());
    start_residents();
    for (const bool to_resident : {false, true}) {
        if (!only.empty() && only != (to_resident ? "resident" : "one-shot"))
            continue;
        for (const Road& road : roads) {
            const std::string how = to_resident ? "to its resident " : "one-shot ";
            std::vector<Row> rows;
            for (auto& tree : trees) {
                rows.push_back({(tree->program == velqa ? "velqa " : "other tree ") + how + road.name, {}});
                run_road(*tree, road, to_resident); // the first start pays alone for the disk cache
            }
            for (int i = 0; i < rounds; ++i)
                for (std::size_t t = 0; t < trees.size(); ++t)
                    rows[t].ms.push_back(run_road(*trees[t], road, to_resident));
            for (const Row& row : rows)
                print_row(row);
        }
    }
    const std::pair<const char*, std::pair<QRect, bool>> editor_roads[] = {
        {"editor scan_code, six codes, release to window", {codes_only, false}},
        {"editor scan_code, one code, release to clipboard", {one_code, true}},
    };
    for (const auto& [name, road] : editor_roads) {
        if (!only.empty() && only != "editor")
            continue;
        std::vector<Row> rows;
        for (auto& tree : trees) {
            rows.push_back({(tree->program == velqa ? "velqa " : "other tree ") + std::string(name), {}});
            editor_road(*tree, road.first, road.second);
        }
        for (int i = 0; i < rounds; ++i)
            for (std::size_t t = 0; t < trees.size(); ++t)
                rows[t].ms.push_back(editor_road(*trees[t], road.first, road.second));
        for (const Row& row : rows)
            print_row(row);
    }
    // The first request a resident gets after its start, as a user's first scan of the day: what
    // the start left undone, or left for the request, shows here only.
    if (only.empty() || only == "first") {
        std::vector<Row> scans, editors;
        for (auto& tree : trees) {
            const std::string who = tree->program == velqa ? "velqa " : "other tree ";
            scans.push_back({who + "first request, scan_code --region, start to window", {}});
            editors.push_back({who + "first request, editor six codes, release to window", {}});
        }
        for (int i = 0; i < rounds; ++i) {
            for (std::size_t t = 0; t < trees.size(); ++t) {
                for (auto& tree : trees)
                    velqa::bench::stop(std::exchange(tree->resident, -1));
                start_residents();
                scans[t].ms.push_back(run_road(*trees[t], roads[1], true));
                for (auto& tree : trees)
                    velqa::bench::stop(std::exchange(tree->resident, -1));
                start_residents();
                editors[t].ms.push_back(editor_road(*trees[t], codes_only, false));
            }
        }
        for (const Row& row : scans)
            print_row(row);
        for (const Row& row : editors)
            print_row(row);
    }
    for (auto& tree : trees)
        velqa::bench::stop(tree->resident);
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
