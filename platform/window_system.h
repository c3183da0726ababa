#pragma once
// What the program asks of the window system for its own windows and for the process: the
// topmost band, click-through, the owner of a window, capture exclusion, the tray balloon, the
// full-screen test of the foreground application and the working-set trim.
//
// Windows are native window ids as Qt gives them (QWindow::winId()). Per-window calls answer
// with a Win32-style error code (0 = done) so that callers keep one error vocabulary.
//
// Here: EWMH/ICCCM properties and XShape on Qt's own XCB connection (so requests stay ordered
// with Qt's), RandR monitors, malloc_trim. Owned by the GUI thread, except trim_working_set,
// which any thread may call.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace velqa::platform {

using NativeWindow = std::uint64_t;

// Error codes left by the window calls (the Win32 values, so messages read the same everywhere).
inline constexpr unsigned kErrorSuccess = 0;
inline constexpr unsigned kErrorNotSupported = 50;
inline constexpr unsigned kErrorInvalidParameter = 87;
inline constexpr unsigned kErrorInvalidWindowHandle = 1400;

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // False without a window system this backend can talk to (then every call fails with
    // kErrorNotSupported and every query answers "nothing").
    virtual bool is_available() const = 0;

    // The build number of the running Windows; 0 on any other system.
    virtual unsigned windows_build_number() const = 0;

    // The system's own frame drawing (non-client rendering, corners, border colour) switched off.
    virtual void remove_system_frame(NativeWindow window) = 0;
    // Windows 11 corner preference.
    virtual unsigned set_rounded_corners(NativeWindow window, bool round) = 0;

    virtual unsigned set_topmost(NativeWindow window, bool topmost) = 0;
    // Click-through: the window lets every mouse event pass to what lies below it.
    virtual unsigned is_click_through(NativeWindow window, bool* click_through) = 0;
    virtual unsigned set_click_through(NativeWindow window, bool enabled) = 0;
    // owner 0 clears it. An owned window stays above its owner and leaves the task bar to it.
    virtual unsigned set_owner(NativeWindow window, NativeWindow owner) = 0;

    // A balloon on the program's own notification-area icon; false when this system cannot
    // address the icon directly (the caller then uses QSystemTrayIcon::showMessage).
    virtual bool show_tray_balloon(const QString& text, int timeout_ms) = 0;

    // True when the active window is full screen on its monitor and belongs to another process.
    virtual bool is_full_screen_app_in_front() = 0;
    // The process id of the active window; 0 when there is none or it is unknown.
    virtual std::int64_t foreground_process_id() = 0;
    // Executable paths the system has recorded as games (native separators); empty here.
    virtual QStringList known_game_executables() = 0;

    // Returns freed memory to the system; false when the system refused. Any thread.
    virtual bool trim_working_set() = 0;
};

// The backend of this platform.
std::unique_ptr<WindowSystem> make_window_system();

// The capture-exclusion set: the program's windows that no capture of the program may show.
// Every capture path (editor, GIF, video) consults it and hides or masks these windows.
// Thread-safe; ids are removed by the owner when the window stops being excluded or is destroyed.
void set_excluded_from_capture(NativeWindow window, bool exclude);
bool is_excluded_from_capture(NativeWindow window);
std::vector<NativeWindow> capture_excluded_windows();

} // namespace velqa::platform
