#pragma once
// The window and process services the program's windows share: process set-up at start, the
// frame, corners, topmost band, capture visibility, click-through and owner of a native window,
// the native cursor, the tray balloon, Win32-style error texts, the full-screen game test and
// the delayed trim of the working set.
//
// Threads: the GUI thread, except trim_working_set (its own "TrimWorkingSet" thread).
// Per-window functions return a bool and leave the reason in last_error().

#include "platform/window_system.h"

#include <QString>
#include <QStringList>
#include <QtGui/qwindowdefs.h>

#include <cstdint>
#include <functional>

namespace velqa {

// Process set-up (the start sequence calls each once; failures never stop the start).
void enable_per_monitor_dpi_awareness();
void set_app_user_model_id(const QString& id);

// Native windows
void remove_window_dwm_frame(WId window);
bool set_window_rounded_corners(WId window, bool round);
bool set_window_topmost(WId window, bool topmost);
// Excluded windows are hidden or masked by every capture of the program.
bool set_window_excluded_from_capture(WId window, bool exclude);
bool set_window_click_through(WId window, bool enabled);
// owner 0 clears it.
bool set_window_owner(WId window, WId owner);

bool is_windows_11();
// Qt cursor shape numbers: 0 arrow, 2 cross, 10 none; any other shape does nothing.
void set_native_cursor(int shape);
// False when the program's own icon cannot be addressed; the caller then falls back to
// QSystemTrayIcon::showMessage. The text is cut to its first 255 characters.
bool show_tray_balloon(const QString& text, int timeout_ms);

// The calling thread's last error of the functions above (0 after a success).
std::uint32_t last_error();
// "[WinError %1]", the description of failures of system calls in the log.
QString win_error_text(std::uint32_t code);

// A full-screen application of another process is in front, or the foreground program is one
// the system recorded as a game.
bool is_game_in_foreground();
QStringList known_game_executables();

// A trim of the working set after delay_ms; a new request restarts the wait (the last wins).
void schedule_working_set_trim(int delay_ms);
// While check returns true a due trim waits for the next time-out; empty clears it.
void set_working_set_trim_busy_check(std::function<bool()> check);
void trim_working_set();

// The window-system service of the process integration, which these functions use.
platform::WindowSystem& window_system();

} // namespace velqa
