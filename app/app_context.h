#pragma once
// What the wirings of the application share. MainApp owns one and hands it by reference to every
// wiring it makes, so that no wiring sees MainApp: the application object and the platform's
// integration, the settings, the theme and the global-hotkey manager, the icon, how the process
// started and whether an update hand-over is under way, and the wirings themselves, each entered
// here as MainApp makes it, for the windows and switches they hand each other. What a wiring asks
// the application itself goes through AppFrame. GUI thread.

#include "app/command_line.h"

#include <QIcon>
#include <QString>

class QApplication;
class QObject;

namespace velqa {

namespace platform {
class Integration;
}

class AppTray;
class CaptureCompanions;
class CaptureTriggers;
class ClipboardEntries;
class HotkeyWiring;
class PinWiring;
class PreloadManager;
class ScreenAnnotationEntry;
class SettingsWindowWiring;
class ShortcutManager;
class ToolSettingsManager;
class TranslationEntry;
class UIThemeManager;
class UpdateWiring;
class WelcomeWiring;
struct InstanceRequest;

// The exit code of a one-shot start whose job failed (the reason went to the standard error).
inline constexpr int ONE_SHOT_FAILED_EXIT_CODE = 1;
// The exit code of a one-shot start whose request could not be carried out at all: the same as
// for a command line refused before the start.
inline constexpr int ONE_SHOT_REFUSED_EXIT_CODE = INVALID_ARGUMENTS_EXIT_CODE;

// What a wiring asks of the application itself: the one orderly end of the process, and carrying
// out a request as if a second start had sent it.
class AppFrame {
  public:
    // The tray's Exit, the update hand-over and the elevated hand-over all close through it. True
    // when everything is closed and the application has been told to quit.
    virtual bool close_everything() = 0;
    virtual void handle_request(const InstanceRequest& request) = 0;

  protected:
    ~AppFrame() = default;
};

class AppContext {
  public:
    AppContext(QObject& owner, QApplication& application, platform::Integration& platform, AppFrame& frame);
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // MainApp: the parent of the wirings' Qt objects (the tray icon, the monitors, the timers),
    // which go with it in the order they were made.
    QObject& owner;
    QApplication& application;
    // Installed by the caller; outlives every wiring.
    platform::Integration& platform;
    AppFrame& frame;

    ToolSettingsManager* settings = nullptr;
    UIThemeManager* theme = nullptr;
    ShortcutManager* shortcuts = nullptr;
    QIcon icon; // rendered once: the window icon and the tray icon

    // A one-shot start ends with its job: its failures go to the standard error and the exit code.
    bool one_shot = false;
    int one_shot_exit_code = 0;
    // From a prepared hand-over until it is abandoned: no entry opens anything meanwhile.
    bool preparing_update = false;
    // From the moment the orderly end is under way: nothing registers a hotkey, shows the tray
    // icon or goes on with the start any more, whatever loop returns after it.
    bool closing = false;

    // The wirings, in the order MainApp makes them; each is there before the event loop runs.
    // The first seven make nothing until they are asked, so every signal may reach them.
    AppTray* tray = nullptr;
    CaptureTriggers* capture = nullptr;
    ScreenAnnotationEntry* annotation = nullptr;
    ClipboardEntries* clipboard = nullptr;
    SettingsWindowWiring* settings_window = nullptr;
    UpdateWiring* updates = nullptr;
    WelcomeWiring* welcome = nullptr;
    HotkeyWiring* hotkeys = nullptr;
    TranslationEntry* translation = nullptr;
    PinWiring* pins = nullptr;
    PreloadManager* warm_ups = nullptr;
    CaptureCompanions* companions = nullptr;

    // A one-shot start ends failing: the reason once on the standard error, the exit code kept.
    // Nothing in the resident process.
    void fail_one_shot(const QString& reason, int exit_code = ONE_SHOT_FAILED_EXIT_CODE);
};

} // namespace velqa
