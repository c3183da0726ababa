#pragma once
// The services the wirings of the application share. MainApp owns one and hands it by reference to
// every wiring it makes, so that no wiring sees MainApp: the application object and the platform's
// integration, the settings, the theme and the global-hotkey manager, the icon, how the process
// started, whether an update hand-over or the end is under way, and the steps the wirings
// registered for the warm-ups and for the end. No wiring is reached through it:
// each takes the few wirings it calls in its constructor (app/README.md). What a wiring asks the
// application itself goes through AppFrame. GUI thread.

#include "app/command_line.h"
#include "app/end_steps.h"
#include "app/warm_up_steps.h"

#include <QIcon>
#include <QString>

#include <memory>

class QApplication;
class QObject;

namespace velqa {

namespace platform {
class Integration;
}

class ShortcutManager;
class ToolSettingsManager;
class UIThemeManager;
class RequestOutcome;
struct InstanceRequest;

// The exit code of a one-shot start whose job failed (the reason went to the standard error).
inline constexpr int ONE_SHOT_FAILED_EXIT_CODE = 1;
// The exit code of a one-shot start whose request could not be carried out at all: the same as
// for a command line refused before the start.
inline constexpr int ONE_SHOT_REFUSED_EXIT_CODE = INVALID_ARGUMENTS_EXIT_CODE;

// What a wiring asks of the application itself: the one orderly end of the process, carrying out
// a request as if a second start had sent it, and whether the start's warm-ups still work.
class AppFrame {
  public:
    // The tray's Exit, the update hand-over and the elevated hand-over all close through it. True
    // when everything is closed and the application has been told to quit.
    virtual bool close_everything() = 0;
    virtual void handle_request(const InstanceRequest& request) = 0;
    // True while a warm-up step of the start runs on its worker thread.
    virtual bool warming_up() const = 0;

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

    // What each wiring warms up at the start and stops at the end, registered where it is made
    // (app/warm_up_steps.h, app/end_steps.h).
    EndSteps ends;
    WarmUpSteps warm_ups;

    // A one-shot start ends with its job: its failures go to the standard error and the exit code.
    bool one_shot = false;
    int one_shot_exit_code = 0;
    // From a prepared hand-over until it is abandoned: no entry opens anything meanwhile.
    bool preparing_update = false;
    // From the moment the orderly end is under way: nothing registers a hotkey, shows the tray
    // icon or goes on with the start any more, whatever loop returns after it.
    bool closing = false;

    // The job another start handed over and waits for, while it runs in the resident.
    std::weak_ptr<RequestOutcome> answering;

    // A one-shot start ends failing: the reason once on the standard error, the exit code kept.
    // In the resident the start waiting for the job is told the same; nothing else.
    void fail_one_shot(const QString& reason, int exit_code = ONE_SHOT_FAILED_EXIT_CODE);
    // Whether a failure goes to a start (this one-shot's, or the one waiting for the job) rather
    // than to a message box.
    bool answers_a_start() const { return one_shot || !answering.expired(); }
};

// The conditions of the start's steps that tell a first start from any later one, read from the
// settings as the start queues its steps.
WarmUpSteps::Condition when_run_before(const AppContext& app);
WarmUpSteps::Condition when_first_start(const AppContext& app);

} // namespace velqa
