#pragma once
// The application's side of updates: the update controller over this host, the automatic
// updater, their publication for the settings pages, what the user is told, and the hand-over
// itself: whether an update may start now, the preparation that holds everything still, and its
// abandonment. GUI thread.

#include "app/warm_up_steps.h"
#include "update/update_host.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTimer;

namespace velqa {

class AppContext;
class AppTray;
class AutoUpdater;
class CaptureCompanions;
class CaptureTriggers;
class ClipboardEntries;
class SettingsWindowWiring;
class GifRecordWindow;
class UpdateController;
struct ReleaseInfo;

class UpdateWiring : public QObject, public UpdateHost {
  public:
    // What holds an update back and what the hand-over holds still: the capture, the clipboard
    // history, the settings window and quick capture; the tray tells the user.
    UpdateWiring(AppContext& app, CaptureTriggers& capture, SettingsWindowWiring& settings_window,
                 ClipboardEntries& clipboard, CaptureCompanions& companions, AppTray& tray);

    // The controller and the automatic updater, children of the context's owner; once.
    void install();
    // The warm-ups: an update an earlier run prepared, and the updater's first check.
    bool resume_prepared_update(std::function<void(UpdateInstallOutcome)> done);
    void start_auto_updater();
    // A release downloaded in the background: told once no capture runs (retried every 30 s).
    void notify_update_ready(const ReleaseInfo& release);
    AutoUpdater* auto_updater() const { return auto_updater_; }

    // UpdateHost
    QString update_blocker() override;
    UpdatePreparation prepare_for_update() override;
    void abort_update_preparation() override;
    bool release_for_update() override;

  private:
    // What still stands in the way of a hand-over that has begun (its refusal text); empty
    // once the clipboard capture is paused, the settings window closed and the settings written.
    QString hold_everything_for_update();
    // Tells the user once when the installation the last run handed over failed; its result may
    // still be on its way for polls_left more looks.
    void report_handoff_result(int polls_left);

    AppContext& app_;
    CaptureTriggers& capture_;
    SettingsWindowWiring& settings_window_;
    ClipboardEntries& clipboard_;
    CaptureCompanions& companions_;
    AppTray& tray_;
    UpdateController* update_controller_ = nullptr;
    AutoUpdater* auto_updater_ = nullptr;
    // Tells of a background download once no capture runs (made on the first wait).
    QTimer* update_ready_retry_ = nullptr;
};

} // namespace velqa
