#pragma once
// Keeps the program up to date without asking: a minute after the resident start and then once
// a day it checks for a newer release, lets a release settle for two days after publication,
// downloads it silently through the update controller and announces it once it is ready. A
// release whose automatic installation did not complete is never tried again. GUI thread only.

#include "update/release_info.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

namespace velqa {

class GitHubReleaseChecker;
class ToolSettingsManager;
class UpdateController;

class AutoUpdater : public QObject {
    Q_OBJECT
  public:
    AutoUpdater(ToolSettingsManager* settings, UpdateController* controller, QObject* parent = nullptr);

    // The first check after start_delay_ms, when automatic updating is on and offered.
    void start();
    // The switch of the settings: off stops checking and a background download.
    void set_enabled(bool enabled);
    // Remembers the version that runs now; when it is newer than the one that ran before, that
    // one is updated_from_version.
    void track_running_version();
    // The start-up step: installs the newest update prepared by an earlier run. True when the
    // installation has started (the program will hand over and quit); on_failed is then called
    // once, on the GUI thread, should it fail after all. Never calls on_failed when false.
    bool install_prepared_update(std::function<void()> on_failed);
    // Stores tag as the version never to install automatically again, and logs why.
    void mark_version_failed(const QString& tag, const QString& reason);

    const QString& updated_from_version() const { return updated_from_version_; }
    GitHubReleaseChecker* checker() const { return checker_; }
    const QTimer& timer() const { return timer_; }

    int start_delay_ms = 60000;
    int check_interval_ms = 86400000;
    int retry_interval_ms = 7200000;
    // The current time, for the two-day rule (tests put their own clock in).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

  signals:
    // A release downloaded in the background, to be installed at the next start.
    void update_ready(const velqa::ReleaseInfo& release);

  private:
    bool active() const;
    void on_check_timer();
    void on_check_failed(const QString& reason);
    void on_release_found(const ReleaseInfo& release);
    void on_background_download_finished(bool ok);

    ToolSettingsManager* settings_ = nullptr;
    UpdateController* controller_ = nullptr;
    GitHubReleaseChecker* checker_ = nullptr;
    QTimer timer_;
    bool started_ = false;
    bool version_tracked_ = false;
    QString last_notified_version_;
    QString updated_from_version_;
};

} // namespace velqa
