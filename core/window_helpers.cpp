#include "core/window_helpers.h"

#include "core/background_tasks.h"
#include "core/logger.h"
#include "platform/base/process_identity.h"
#include "platform/integration.h"
#include "platform/screen_grabber.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace velqa {

namespace {

constexpr unsigned kFirstWindows11Build = 22000;
// The first Windows that can keep a window out of every capture.
constexpr unsigned kFirstExcludingBuild = 19041;
constexpr int kBalloonTextLimit = 255;
const QString kTrimThreadName = QStringLiteral("TrimWorkingSet");

thread_local std::uint32_t t_last_error = 0;

bool finish(unsigned error)
{
    t_last_error = error;
    return error == platform::kErrorSuccess;
}

QString forward_slashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// GUI thread only.
struct TrimState {
    QTimer* timer = nullptr; // no parent, never destroyed
    std::function<bool()> busy;
};
TrimState& trim_state()
{
    static TrimState state;
    return state;
}

void trim_with(platform::WindowSystem& backend, platform::ScreenGrabber& grabber)
{
    grabber.release_idle_buffers();
    if (!backend.trim_working_set())
        log_exception_text(win_error_text(platform::kErrorNotSupported), LogMessage("释放工作集"), true);
}

// The task keeps the backends alive while the process may already be closing; the exit's wait
// for background tasks joins it. A task refused (an update being prepared) leaves the trim to the
// next time-out.
void trim_on_own_thread(std::shared_ptr<platform::WindowSystem> backend,
                        std::shared_ptr<platform::ScreenGrabber> grabber)
{
    try {
        run_background_task([backend, grabber] { trim_with(*backend, *grabber); }, kTrimThreadName);
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("释放工作集"), true);
    }
}

void on_trim_timeout()
{
    TrimState& state = trim_state();
    if (state.busy && state.busy()) {
        state.timer->start(); // postponed to the next time-out with the same interval
        return;
    }
    trim_on_own_thread(platform::integration().window_system(), platform::integration().screen_grabber());
}

} // namespace

platform::WindowSystem& window_system()
{
    return *platform::integration().window_system();
}

// Qt here scales by itself and follows each monitor's DPI; there is nothing to switch on.
void enable_per_monitor_dpi_awareness() {}

// The desktop groups the program's windows by their window class, which Qt sets from the
// application itself; no process-wide id exists to set.
void set_app_user_model_id(const QString&) {}

void remove_window_dwm_frame(WId window)
{
    // The frame attributes exist only under the Windows platform plugin; elsewhere the frameless
    // window flags already leave no system frame.
    if (QGuiApplication::platformName() != QLatin1String("windows") || window == 0)
        return;
    window_system().remove_system_frame(window);
}

bool set_window_rounded_corners(WId window, bool round)
{
    platform::WindowSystem& backend = window_system();
    if (backend.windows_build_number() < kFirstWindows11Build)
        return finish(platform::kErrorNotSupported);
    return finish(backend.set_rounded_corners(window, round));
}

bool set_window_topmost(WId window, bool topmost)
{
    return finish(window_system().set_topmost(window, topmost));
}

bool set_window_excluded_from_capture(WId window, bool exclude)
{
    const unsigned build = window_system().windows_build_number();
    if (exclude && build != 0 && build < kFirstExcludingBuild)
        return finish(platform::kErrorNotSupported);
    if (window == 0)
        return finish(platform::kErrorInvalidWindowHandle);
    platform::set_excluded_from_capture(window, exclude);
    // The set is the exclusion; the mark only tells the program's other processes (a recording
    // worker) and cannot be made everywhere (no X connection offscreen), which changes nothing here.
    (void)window_system().mark_excluded_from_capture(window, exclude);
    return finish(platform::kErrorSuccess);
}

bool set_window_click_through(WId window, bool enabled)
{
    platform::WindowSystem& backend = window_system();
    bool current = false;
    if (const unsigned error = backend.is_click_through(window, &current))
        return finish(error);
    if (current == enabled)
        return finish(platform::kErrorSuccess);
    return finish(backend.set_click_through(window, enabled));
}

bool set_window_owner(WId window, WId owner)
{
    return finish(window_system().set_owner(window, owner));
}

bool is_windows_11()
{
    return window_system().windows_build_number() >= kFirstWindows11Build;
}

void set_native_cursor(int shape)
{
    if (shape != Qt::ArrowCursor && shape != Qt::CrossCursor && shape != Qt::BlankCursor)
        return;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    // The system's cursor is the one of the window under it: give that window the shape.
    if (QWindow* window = QGuiApplication::topLevelAt(QCursor::pos()))
        window->setCursor(QCursor(static_cast<Qt::CursorShape>(shape)));
}

bool show_tray_balloon(const QString& text, int timeout_ms)
{
    return window_system().show_tray_balloon(text.left(kBalloonTextLimit), timeout_ms);
}

std::uint32_t last_error()
{
    return t_last_error;
}

QString win_error_text(std::uint32_t code)
{
    return QStringLiteral("[WinError %1]").arg(code);
}

bool is_game_in_foreground()
{
    platform::WindowSystem& backend = window_system();
    if (backend.is_full_screen_app_in_front())
        return true;
    const std::int64_t pid = backend.foreground_process_id();
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    const QString path = forward_slashes(platform::executable_path(pid));
    if (path.isEmpty())
        return false;
    const QStringList games = known_game_executables();
    return std::any_of(games.begin(), games.end(), [&path](const QString& game) {
        return forward_slashes(game).compare(path, Qt::CaseInsensitive) == 0;
    });
}

QStringList known_game_executables()
{
    QStringList games = window_system().known_game_executables();
    // A record of one character or none names no executable.
    games.removeIf([](const QString& game) { return game.size() < 2; });
    return games;
}

void schedule_working_set_trim(int delay_ms)
{
    TrimState& state = trim_state();
    if (state.timer == nullptr) {
        state.timer = new QTimer; // lives as long as the process
        state.timer->setSingleShot(true);
        QObject::connect(state.timer, &QTimer::timeout, on_trim_timeout);
    }
    state.timer->start(delay_ms);
}

void set_working_set_trim_busy_check(std::function<bool()> check)
{
    trim_state().busy = std::move(check);
}

void trim_working_set()
{
    trim_with(window_system(), *platform::integration().screen_grabber());
}

} // namespace velqa
