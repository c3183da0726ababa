#pragma once
// What the program asks of the window system, in one service: for its own windows (the topmost
// band, click-through and input regions, the owner of a window, capture exclusion), for the
// desktop's windows (which is active, which has the keyboard, how they are stacked and
// restacking the program's among them, the selectable top-level windows), for the display
// (compositing, configuration changes, the system DPI) and for the process (the tray balloon,
// the full-screen test of the foreground application, the working-set trim).
//
// Windows are native window ids as Qt gives them (QWindow::winId()). Per-window calls answer
// with a Win32-style error code (0 = done) so that callers keep one error vocabulary.
//
// Here: EWMH/ICCCM properties, XShape and restacking on Qt's own XCB connection (so requests
// stay ordered with Qt's), RandR monitors and notifications, malloc_trim. Owned by the GUI
// thread, except trim_working_set and list_top_level_windows, which any thread may call.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velqa::platform {

using NativeWindow = std::uint64_t;

// Error codes left by the window calls (the Win32 values, so messages read the same everywhere).
inline constexpr unsigned kErrorSuccess = 0;
inline constexpr unsigned kErrorNotSupported = 50;
inline constexpr unsigned kErrorInvalidParameter = 87;
inline constexpr unsigned kErrorInvalidWindowHandle = 1400;

// A visible top-level window of the desktop, for smart selection of a capture region.
struct TopLevelWindow {
    std::uint64_t id = 0;
    // Frame bounds in screen pixels; right and bottom one past the window.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    QString title;
};

// What the window system tells of one window, before the choice.
struct WindowFacts {
    bool viewable = false;
    bool hidden = false;      // minimised or otherwise hidden by the window manager
    bool tool_window = false; // tool, utility, dock, menu, notification or splash type
    bool desktop = false;     // the desktop (background) window
    bool click_through = false;
    QString title;
    TopLevelWindow frame;
};

// The choice of list_top_level_windows: a window counts when a user would call it a window:
// shown and not hidden by its window manager, not a tool, dock or desktop window, titled, taking
// input, and of a sensible size and place.
bool is_selectable_window(const WindowFacts& facts);

// The rects of a frame `border` pixels wide around a window of `size`, for set_input_region.
std::vector<QRect> border_rects(QSize size, int border);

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
    // Marks the window, for the program's other processes (a recording worker), as one of the
    // capture-exclusion set; the set itself (below) is this process's own.
    virtual unsigned mark_excluded_from_capture(NativeWindow window, bool exclude) = 0;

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

    // The part of a top-level window that takes pointer input, rects in window coordinates;
    // everywhere else clicks and the wheel reach what lies below it. An empty list lets
    // everything through. Here: the XShape input region.
    virtual unsigned set_input_region(NativeWindow window, const std::vector<QRect>& rects) = 0;

    // Activation, focus and stacking of the desktop's windows. Windows are compared as clients,
    // never as the frames a window manager put them in. Here: _NET_ACTIVE_WINDOW, the input
    // focus, the manager's _NET_CLIENT_LIST_STACKING and _NET_RESTACK_WINDOW (ConfigureWindow
    // for windows the manager leaves alone).

    // The active window (a client window id); 0 when there is none or it cannot be told.
    virtual NativeWindow active_window() = 0;
    // Asks for window to become the active one. kError* code.
    virtual unsigned activate_window(NativeWindow window) = 0;
    // The window that has the keyboard; 0 when none has it or it cannot be told. A capture
    // window that takes the keyboard gives it back to this one when it closes.
    virtual NativeWindow keyboard_focus_window() = 0;
    // Does nothing for 0 or a window that is not shown.
    virtual void give_keyboard_focus(NativeWindow window) = 0;
    // Puts window above every other window. kError* code.
    virtual unsigned raise_to_top(NativeWindow window) = 0;
    // Stacks the windows top first: the first above every other window, each next directly
    // under the one before. Stops at the first failure and returns its code.
    virtual unsigned stack_in_order(const std::vector<NativeWindow>& top_down) = 0;
    // The given windows sorted as they are stacked now, top first; windows that are gone are
    // left out.
    virtual std::vector<NativeWindow> stacking_order(const std::vector<NativeWindow>& windows) = 0;
    // Managed top-level windows, topmost first; empty when the window manager does not say.
    virtual std::vector<NativeWindow> window_stacking_order() = 0;
    // Asks the window manager to put window directly below sibling (both windows it manages),
    // so that windows hidden together come back in the order they had. kError* code.
    virtual unsigned place_window_below(NativeWindow window, NativeWindow sibling) = 0;
    // Puts a window the window manager does not keep (one that bypasses it, like the full-screen
    // capture editor) directly below the lowest of the given windows, or of the frames the
    // manager put them in, when it stands above any of them; the manager cannot restack such a
    // window, so the program does. kError* code (success also when nothing had to move).
    virtual unsigned place_unmanaged_window_below(NativeWindow window, const std::vector<NativeWindow>& above) = 0;
    // The desktop's selectable top-level windows (is_selectable_window), topmost first, the
    // capture-excluded ones left out; empty when there is no window system. ok (when not null)
    // is false when the window system could not be asked. Here: the stacking list, or QueryTree
    // of the root where no window manager keeps one, on a private connection. Any thread.
    virtual std::vector<TopLevelWindow> list_top_level_windows(bool* ok) = 0;

    // The display.

    // A compositing manager runs, so translucent top-level windows show the desktop through
    // them (on Windows always); without one a translucent window covers the desktop in black.
    // Here: a client owns the screen's _NET_WM_CM_S<n> selection. False without a display.
    virtual bool compositor_running() = 0;
    // Whether a native event of the GUI thread's event loop announces a change of the display
    // configuration (a monitor added, removed, moved or resized). Here: the RandR screen-change
    // and CRTC/output notifications that Qt's own connection receives for the root window.
    virtual bool is_display_change_event(const QByteArray& event_type, void* message) = 0;
    // The system DPI the first-start scale suggestion starts from. Here: "Xft.dpi" of the X
    // resource database on the root window (RESOURCE_MANAGER), else 96 times the scale the
    // session asked of Qt for the primary screen (session_scale), else that screen's logical
    // DPI, else nothing.
    virtual std::optional<double> system_dpi() = 0;
    // Keeps Qt's idea of where the program's top-level windows stand true to where the window
    // system placed them, for the life of the GUI application: here a window manager may move a
    // new window's frame after Qt read its first place. Once the GUI application exists; a
    // second call does nothing. Elsewhere the system reports moves in order and the watch does
    // nothing.
    virtual void watch_window_placement() = 0;
};

// The backend of this platform.
std::unique_ptr<WindowSystem> make_window_system();

// The scale a desktop session asks of Qt, which the start takes away from Qt so that the program
// sees the screens' own pixels: remember_session_scale reads QT_SCALE_FACTOR and
// QT_SCREEN_SCALE_FACTORS ("name=factor;..." or "factor;..." in screen order) from the
// environment, once at start before any thread; session_scale is then their product for one
// screen, nothing when the session asked no scale of it.
void remember_session_scale();
std::optional<double> session_scale(const QString& screen_name, int screen_index);

// The capture-exclusion set: the program's windows that no capture of the program may show.
// Every capture path (editor, GIF, video) consults it and hides or masks these windows.
// Thread-safe; ids are removed by the owner when the window stops being excluded or is destroyed.
void set_excluded_from_capture(NativeWindow window, bool exclude);
bool is_excluded_from_capture(NativeWindow window);
std::vector<NativeWindow> capture_excluded_windows();

} // namespace velqa::platform
