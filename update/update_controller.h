#pragma once
// Downloads releases through one update helper driver: for the user from the update dialog, or
// silently for the automatic updater. A finished download stays prepared in the helper cache
// (transaction_id) until a different release replaces it or a download fails or is cancelled.
// GUI thread only.

#include "update/release_info.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <optional>

namespace velqa {

class UpdateDialog;
class UpdateHost;
class UpdaterProcess;
struct PreparedUpdate;

class UpdateController : public QObject {
    Q_OBJECT
  public:
    // Takes updater over as a child; makes one when none is given.
    UpdateController(UpdateHost* host, QObject* parent, UpdaterProcess* updater = nullptr);
    ~UpdateController() override;

    // Presents an available release to the user (the About page's check, the notification).
    void show_release(const ReleaseInfo& release);
    // A silent download for the automatic updater; false when refused or not started.
    bool start_background_download(const ReleaseInfo& release);
    // The silent installation at start of a download prepared by an earlier run; false when
    // refused or not started (its transaction folder is then removed).
    bool install_prepared(const ReleaseInfo& release, const PreparedUpdate& prepared);
    void cancel();
    void cancel_background_download();
    // At quit: cancels what may still be cancelled and waits for the helper to end.
    void shutdown();

    const std::optional<ReleaseInfo>& release() const { return release_; }
    const QString& transaction_id() const { return transaction_id_; }
    UpdaterProcess* updater() const { return updater_; }
    UpdateDialog* dialog() const;
    const QString& last_error() const { return last_error_; }

  signals:
    // A background download ended; true when it left a prepared download.
    void background_download_finished(bool ok);
    // An installation at start ended without handing over, with the reason.
    void background_install_failed(const QString& reason);

  private:
    QStringList helper_arguments() const;
    bool start_download();
    bool start_apply(int time_limit_ms);
    void on_ready();
    void on_updater_event(const QString& event, const QString& transaction, const QJsonObject& data);
    void fail(const QString& reason);
    void on_updater_finished();
    void discard_transaction();
    void open_dialog(const ReleaseInfo& release);
    void on_update_requested();
    void show_progress(const QJsonObject& data);

    UpdaterProcess* updater_ = nullptr;
    QPointer<UpdateDialog> dialog_;
    std::optional<ReleaseInfo> release_;
    QString transaction_id_;
    QString command_;
    UpdateHost* host_ = nullptr;
    bool cancel_requested_ = false;
    bool failed_ = false;
    bool handing_over_ = false;
    bool background_ = false;
    bool download_ready_ = false;
    QString last_error_;
    QString release_file_;
};

} // namespace velqa
