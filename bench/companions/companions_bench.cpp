// The editor's companions under a fast pointer and quick capture's copy, on the test desktop:
//  1. the pointer moves at 1000 Hz (XTest) over an open editor with the magnifier and the
//     information panel: GUI-thread time per move, the area repainted per move, and how far the
//     handled moves fall behind the sent ones; beside the floor, a bare window that repaints a
//     magnifier-sized square per move;
//  2. a quick-capture gesture's release to the clipboard holding the copy, beside the editor's
//     own copy path (Return on a confirmed selection), same area. Both are timed from the moment
//     the input is sent, so both include its way to the program, and both start from a program
//     at rest: the overlay has drawn the whole drag (as it has long before a hand lets go) and no
//     window from the run before is still being torn down.
// companions_bench [moves]
#include "bench/support/quick_capture_gesture.h"
#include "canvas/canvas_scene.h"
#include "canvas/selection_model.h"
#include "capture/capture_service.h"
#include "input/hub/input_hub.h"
#include "platform/clipboard.h"
#include "platform/input_hooks.h"
#include "platform/integration.h"
#include "screenshot/action_tools.h"
#include "screenshot/magnifier_widget.h"
#include "screenshot/quick_capture_controller.h"
#include "screenshot/quick_capture_host.h"
#include "screenshot/quick_capture_overlay.h"
#include "screenshot/screenshot_window.h"
#include "screenshot/selection_info_panel.h"
#include "screenshot/session_companions.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace velqa;
using velqa::test::wait_until;

namespace {

constexpr std::uint32_t kReturn = 0xff0d;

// Times every event the GUI thread handles, by kind, and sums the painted area of watched widgets.
class TimedApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        QElapsedTimer clock;
        clock.start();
        const bool paint = event->type() == QEvent::Paint;
        if (paint && watched.contains(receiver))
            painted_area += area_of(static_cast<QPaintEvent*>(event)->region());
        if (event->type() == QEvent::MouseMove)
            ++moves_handled;
        const bool result = QApplication::notify(receiver, event);
        busy_ns += clock.nsecsElapsed();
        return result;
    }
    static qint64 area_of(const QRegion& region)
    {
        qint64 sum = 0;
        for (const QRect& r : region)
            sum += qint64(r.width()) * r.height();
        return sum;
    }
    void reset()
    {
        busy_ns = 0;
        painted_area = 0;
        moves_handled = 0;
    }
    qint64 busy_ns = 0;
    qint64 painted_area = 0;
    int moves_handled = 0;
    QList<QObject*> watched;
};

// The floor: a window that repaints a magnifier-sized square beside the pointer per move.
class FloorWindow : public QWidget {
  public:
    FloorWindow() { setMouseTracking(true); }

  protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QRect next(event->position().toPoint() + QPoint(16, 16), QSize(172, 216));
        update(square_.united(next));
        square_ = next;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(square_, QColor(40, 40, 45));
    }

  private:
    QRect square_;
};

struct MoveFigures {
    double gui_ms_per_move = 0;
    double area_per_move = 0;
    double behind_ms = 0;
    int handled = 0;
};

// Sends moves at 1 kHz along a zig-zag inside area from another thread, then waits for the GUI
// thread to catch up.
MoveFigures run_moves(TimedApplication& app, const QRect& area, int moves)
{
    app.reset();
    std::atomic<bool> sent{false};
    QElapsedTimer clock;
    clock.start();
    std::thread sender([&] {
        test::X11Driver input;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < moves; ++i) {
            const int x = area.left() + (i * 7) % area.width();
            const int y = area.top() + (i * 3) % area.height();
            input.move_to(x, y);
            input.sync();
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * (i + 1)));
        }
        sent = true;
    });
    wait_until([&] { return sent.load(); }, 60000);
    const qint64 sent_at = clock.elapsed();
    sender.join();
    const QPoint last(area.left() + ((moves - 1) * 7) % area.width(), area.top() + ((moves - 1) * 3) % area.height());
    wait_until([&] { return QCursor::pos() == last && app.moves_handled > 0; }, 10000);
    QApplication::processEvents();
    MoveFigures f;
    f.handled = app.moves_handled;
    f.behind_ms = double(clock.elapsed() - sent_at);
    f.gui_ms_per_move = app.busy_ns / 1e6 / std::max(1, moves);
    f.area_per_move = double(app.painted_area) / std::max(1, moves);
    return f;
}

// Whatever the program still has to do for earlier steps is done before the clock starts.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A copy that names its saved file is served by the platform's clipboard owner rather than Qt's,
// so the X selection may belong to either.
bool clipboard_has_our_image()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const bool ours = QGuiApplication::clipboard()->ownsClipboard() || platform::integration().clipboard()->owns();
    return ours && data && data->hasFormat("image/png");
}

// Takes the selection from whichever owner held the last round's copy, so that only the next
// copy can end the wait.
void take_clipboard_back()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("companions bench"));
    wait_until([] { return QGuiApplication::clipboard()->ownsClipboard(); }, 5000);
}

double quick_capture_ms(ToolSettingsManager* settings, const QRect& region)
{
    settings->set_value(QStringLiteral("quick_capture_pin"), QString());
    settings->set_value(QStringLiteral("quick_capture_copy"), QStringLiteral("ctrl+dragleft"));
    InputHub hub(platform::make_input_hooks());
    bench::BenchHost host;
    QuickCaptureController controller(nullptr, &host, &hub);
    controller.apply_bindings();
    wait_until([&] { return hub.hooks_installed(); }, 5000);
    take_clipboard_back();
    test::X11Driver input;
    bench::hold_gesture(input, controller, region);
    settle();
    QElapsedTimer clock;
    clock.start();
    bench::release_gesture(input);
    const bool done = wait_until(clipboard_has_our_image, 15000);
    const double ms = done ? clock.nsecsElapsed() / 1e6 : -1;
    controller.shutdown();
    hub.stop();
    return ms;
}

double editor_copy_ms(ToolSettingsManager* settings, const QRect& region)
{
    take_clipboard_back();
    // The copy closes the window, which deletes itself.
    QPointer<ScreenshotWindow> window = new ScreenshotWindow(settings, {}, std::nullopt);
    wait_until([&] { return window->isVisible() && window->isActiveWindow(); }, 10000);
    window->scene()->confirm_selection(QRectF(region));
    settle();
    test::X11Driver input;
    QElapsedTimer clock;
    clock.start();
    input.key(kReturn, true);
    input.sync();
    const bool done = wait_until(clipboard_has_our_image, 15000);
    const double ms = done ? clock.nsecsElapsed() / 1e6 : -1;
    input.key(kReturn, false);
    input.sync();
    delete window.data();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    TimedApplication app(argc, argv);
    const int moves = argc > 1 ? std::max(100, atoi(argv[1])) : 2000;
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    ToolSettingsManager* settings = ToolSettingsManager::instance(&store);
    settings->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
    CaptureService::set_engine_setting([] { return QStringLiteral("mss"); });
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect area = screen.adjusted(200, 150, -400, -400);

    FloorWindow floor;
    floor.setGeometry(screen);
    floor.show();
    wait_until([&] { return floor.windowHandle() && floor.windowHandle()->isExposed(); }, 5000);
    app.watched = {&floor};
    const MoveFigures bare = run_moves(app, area, moves);
    floor.hide();

    auto* window = new ScreenshotWindow(settings, {}, std::nullopt);
    wait_until([&] { return window->isVisible(); }, 10000);
    window->scene()->selection_model()->set_drawn(true);
    window->scene()->selection_model()->set_rect(QRectF(area.adjusted(100, 100, -100, -100)));
    app.watched = {window->companions()->magnifier(), window->companions()->info_panel()};
    const MoveFigures editor = run_moves(app, area, moves);
    delete window;

    std::printf("Pointer at 1000 Hz, %d moves (machine shared and loaded)\n", moves);
    std::printf("%-34s %14s %16s %14s %9s\n", "", "GUI ms/move", "painted px/move", "behind ms", "handled");
    std::printf("%-34s %14.3f %16.0f %14.1f %9d\n", "velqa magnifier + info panel", editor.gui_ms_per_move,
                editor.area_per_move, editor.behind_ms, editor.handled);
    std::printf("%-34s %14.3f %16.0f %14.1f %9d\n", "floor: bare window, one square", bare.gui_ms_per_move,
                bare.area_per_move, bare.behind_ms, bare.handled);
    std::printf("target: one frame (16 ms) behind at most, no backlog\n\n");

    const QRect region(screen.left() + 300, screen.top() + 200, 640, 400);
    // One untimed copy each first: whichever ran first would otherwise pay alone for what the
    // process does once (the encoders' first use, the grab's shared memory).
    quick_capture_ms(settings, region);
    editor_copy_ms(settings, region);
    constexpr int kRounds = 5;
    std::vector<double> quick, editor_copy;
    for (int round = 0; round < kRounds; ++round) {
        quick.push_back(quick_capture_ms(settings, region));
        editor_copy.push_back(editor_copy_ms(settings, region));
    }
    const auto median = [](std::vector<double> v) {
        if (std::any_of(v.begin(), v.end(), [](double ms) { return ms < 0; }))
            return -1.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const auto range = [](const std::vector<double>& v) {
        const auto [low, high] = std::minmax_element(v.begin(), v.end());
        return std::make_pair(*low, *high);
    };
    std::printf("Copy of a %dx%d area to the clipboard, from the input sent; median of %d alternating rounds "
                "(ms, -1: not done; machine shared)\n",
                region.width(), region.height(), kRounds);
    std::printf("%-34s %10.1f   (%.1f to %.1f)\n", "velqa quick capture release", median(quick), range(quick).first,
                range(quick).second);
    std::printf("%-34s %10.1f   (%.1f to %.1f)\n", "velqa editor copy path", median(editor_copy),
                range(editor_copy).first, range(editor_copy).second);
    CaptureService::set_engine_setting({});
    return 0;
}
