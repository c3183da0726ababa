/*
 * Drives the helper through two commands, "download" and "apply", one at a time, and links them by
 * transaction_id_. The helper's events arrive in on_updater_event, while the next step is chosen
 * in on_updater_finished, once the helper has ended. A download for the user leads straight on to
 * start_apply; a background one ends with a signal. During apply the helper reports "ready", the
 * host prepares, "go" is sent, and "handed_off" makes the end of the helper release the
 * application. background_, failed_ and cancel_requested_ describe the current command and are
 * reset by the methods that begin one.
 */
#include "update/update_controller.h"

#include "core/global_constants.h"
#include "ui/i18n.h"
#include "update/handoff_record.h"
#include "update/prepared_update.h"
#include "update/update_dialog.h"
#include "update/update_host.h"
#include "update/updater_cache.h"
#include "update/updater_process.h"
#include "update/updater_protocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace velqa {

namespace {

constexpr char CONTEXT[] = "UpdateController";
// 15 minutes.
constexpr int DOWNLOAD_TIME_LIMIT_MS = 900000;
// The helper's own hand-over waits (worker ready, the control line, acceptance) fit inside these.
constexpr int DIALOG_APPLY_TIME_LIMIT_MS = 105000;
constexpr int START_APPLY_TIME_LIMIT_MS = 45000;

void write_release_file(const QString& path, const ReleaseInfo& release)
{
    QJsonObject json = release_info_to_json(release);
    if (release.published_at.isEmpty())
        json.remove(QStringLiteral("published_at"));
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact);
    QFile file(path);
    // A short write or failed flush throws as well, so start_download never launches the helper on
    // a partly written file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(("Cannot write " + QDir::toNativeSeparators(path)).toStdString());
}

} // namespace

UpdateController::UpdateController(UpdateHost* host, QObject* parent, UpdaterProcess* updater)
    : QObject(parent), updater_(updater ? updater : new UpdaterProcess(this)), host_(host)
{
    updater_->setParent(this);
    connect(updater_, &UpdaterProcess::event_received, this, &UpdateController::on_updater_event);
    connect(updater_, &UpdaterProcess::failed, this, &UpdateController::fail);
    connect(updater_, &UpdaterProcess::finished, this, &UpdateController::on_updater_finished);
}

UpdateController::~UpdateController()
{
    // The dialog is created without a parent, so it is deleted here; the QPointer is null if it
    // has already gone.
    delete dialog_.data();
}

UpdateDialog* UpdateController::dialog() const
{
    return dialog_;
}

QStringList UpdateController::helper_arguments() const
{
    // The helper is told the cache root: left to itself it would derive one that need not be
    // the root this program reads prepared downloads from.
    return {QStringLiteral("--install-exe"),     QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
            QStringLiteral("--current-version"), APP_VERSION,
            QStringLiteral("--variant"),         QString::fromLatin1(UPDATER_VARIANT),
            QStringLiteral("--cache-dir"),       QDir::toNativeSeparators(updater_cache_root())};
}

// Needs release_ to be set. On success the request file stays until on_updater_finished removes
// it; when the start fails it is removed here, as no end of the helper will follow.
bool UpdateController::start_download()
{
    download_ready_ = false;
    try {
        release_file_ = QDir(updater_cache_dir(QStringLiteral("requests"))).filePath(new_update_identifier() + ".json");
        write_release_file(release_file_, *release_);
        command_ = QStringLiteral("download");
        if (dialog_)
            dialog_->status_label->setText(velqa::tr("Downloading update...", CONTEXT));
        QStringList arguments = helper_arguments();
        arguments << QStringLiteral("--release-file") << release_file_;
        if (updater_->start(command_, arguments, DOWNLOAD_TIME_LIMIT_MS))
            return true;
    } catch (const std::exception& error) {
        remove_request_file(release_file_);
        release_file_.clear();
        fail(QString::fromUtf8(error.what()));
        return false;
    }
    remove_request_file(release_file_);
    release_file_.clear();
    return false;
}

void UpdateController::on_updater_event(const QString& event, const QString& transaction, const QJsonObject& data)
{
    // "downloaded" only notes the transaction: the helper is still running then, and apply needs a
    // run of its own.
    if (event == QLatin1String("progress"))
        show_progress(data);
    else if (event == QLatin1String("downloaded"))
        transaction_id_ = transaction;
    else if (event == QLatin1String("ready"))
        on_ready();
    else if (event == QLatin1String("handed_off")) {
        // Never reset: from here on, cancel and new downloads or installations are refused.
        handing_over_ = true;
        // The worker reports how the installation ended only in its result file, which the
        // next start reads: this process is gone by then.
        record_handoff(data.value(QStringLiteral("result")).toString());
    }
}

// Needs transaction_id_ to name a prepared download. The host is asked first, and any text it
// returns is the reason for refusing. On false the dialog is already usable again, so callers need
// not clear its busy state.
bool UpdateController::start_apply(int time_limit_ms)
{
    const QString blocker = host_->update_blocker();
    if (!blocker.isEmpty()) {
        fail(blocker);
        if (dialog_)
            dialog_->set_busy(false);
        return false;
    }
    command_ = QStringLiteral("apply");
    if (dialog_) {
        // A range of 0 to 0 makes Qt show a busy bar without a percentage.
        dialog_->progress_bar->setRange(0, 0);
        dialog_->status_label->setText(velqa::tr("Preparing to restart...", CONTEXT));
    }
    QStringList arguments = helper_arguments();
    arguments << QStringLiteral("--transaction") << transaction_id_ << QStringLiteral("--parent-pid")
              << QString::number(QCoreApplication::applicationPid()) << QStringLiteral("--failure-message")
              << velqa::tr("The update was not completed. The previous version and its recovery record were kept.",
                           CONTEXT);
    if (updater_->start(command_, arguments, time_limit_ms))
        return true;
    if (dialog_)
        dialog_->set_busy(false);
    return false;
}

void UpdateController::on_ready()
{
    const UpdatePreparation preparation = host_->prepare_for_update();
    // "go" is sent only after the host has prepared successfully. Once it is sent, installing
    // makes cancel return early for the dialog.
    if (preparation.ok && updater_->send_command(QStringLiteral("go"))) {
        if (dialog_) {
            dialog_->installing = true;
            dialog_->set_busy(true);
        }
        return;
    }
    // The host's own message is used only when the host refused and gave one; a "go" that could
    // not be sent gets the general text.
    fail(preparation.ok || preparation.message.isEmpty() ? velqa::tr("Could not start installing the update.", CONTEXT)
                                                         : preparation.message);
    updater_->cancel();
}

void UpdateController::show_progress(const QJsonObject& data)
{
    if (!dialog_)
        return;
    const double total = data.value(QStringLiteral("total")).toDouble();
    const double received = data.value(QStringLiteral("received")).toDouble();
    // A missing or zero total gives no percentage, and dividing by it is avoided. Otherwise 300 of
    // 1200 shows 25, and more than the total stays at 100.
    if (total <= 0) {
        dialog_->progress_bar->setRange(0, 0);
        return;
    }
    dialog_->progress_bar->setRange(0, 100);
    dialog_->progress_bar->setValue(int(std::min(100.0, received * 100 / total)));
}

void UpdateController::fail(const QString& reason)
{
    // The first failure of a command is the one to tell: a helper cancelled because the
    // application refused would otherwise replace the reason with its own "cancelled".
    if (failed_)
        return;
    // Stays set until the next command is begun; a method that begins one without clearing it
    // would have its failures dropped silently.
    failed_ = true;
    last_error_ = reason;
    // Also reached when a download fails or a blocker refuses, so the host gets this call without
    // a preceding prepare_for_update.
    host_->abort_update_preparation();
    if (dialog_) {
        dialog_->installing = false;
        dialog_->status_label->setText(velqa::tr("Update failed: %1", CONTEXT).arg(reason));
    }
}

void UpdateController::on_updater_finished()
{
    remove_request_file(release_file_);
    release_file_.clear();
    // Tested before anything else, so that after a hand-over the transaction folder is not
    // discarded and the dialog is not made usable again.
    if (handing_over_) {
        if (dialog_)
            dialog_->finish();
        host_->release_for_update();
        return;
    }
    if (dialog_)
        dialog_->set_busy(false);
    const bool ok = !failed_ && !cancel_requested_;
    const bool download = command_ == QLatin1String("download");
    // A failed apply from the dialog keeps its download, so the next request goes straight to
    // start_apply.
    if (download && !ok)
        discard_transaction();
    if (background_) {
        // Cleared before the signals: a slot may start another background command, and clearing it
        // afterwards would turn that one into a user's.
        background_ = false;
        if (download) {
            download_ready_ = ok && !transaction_id_.isEmpty();
            emit background_download_finished(download_ready_);
            return;
        }
        // A background installation that did not hand over loses its folder, so a later start does
        // not find the same download again.
        discard_transaction();
        emit background_install_failed(
            last_error_.isEmpty() ? velqa::tr("Could not start installing the update.", CONTEXT) : last_error_);
        return;
    }
    // A background download taken over by show_release has background_ cleared, so it continues
    // into the installation here too.
    if (download && ok && !transaction_id_.isEmpty())
        start_apply(DIALOG_APPLY_TIME_LIMIT_MS);
}

void UpdateController::discard_transaction()
{
    download_ready_ = false;
    // With an empty id the path built below would be the cache root itself, so this return must
    // come first.
    if (transaction_id_.isEmpty())
        return;
    try {
        remove_cache_folder(QDir(updater_cache_root()).filePath(transaction_id_));
    } catch (const std::exception&) {
    }
    // The id is forgotten even when the folder could not be removed; the controller then treats
    // the download as gone.
    transaction_id_.clear();
}

void UpdateController::show_release(const ReleaseInfo& release)
{
    // Worked out before release_ is replaced, because it decides below whether the prepared
    // download still fits.
    const bool same = release_ && same_release_asset(*release_, release);
    // While the helper runs, release_ must keep describing what it is working on. A different
    // release is therefore not taken in: an existing dialog is raised, and without one the call
    // has no effect.
    if (updater_->is_running()) {
        if (background_ && command_ == QLatin1String("download") && same && !dialog_) {
            // The background download becomes the user's.
            background_ = false;
            release_ = release;
            open_dialog(release);
            dialog_->set_busy(true);
            dialog_->status_label->setText(velqa::tr("Downloading update...", CONTEXT));
        } else if (dialog_) {
            dialog_->show();
            dialog_->raise();
        }
        return;
    }
    // Compares every field, unlike same: changed notes bring a new dialog but keep the prepared
    // download.
    if (dialog_ && release_ && *release_ == release) {
        dialog_->show();
        dialog_->raise();
        return;
    }
    if (dialog_)
        dialog_->deleteLater();
    // A prepared download of the same package stays: nothing needs downloading again.
    if (!same)
        discard_transaction();
    release_ = release;
    open_dialog(release);
}

void UpdateController::open_dialog(const ReleaseInfo& release)
{
    dialog_ = new UpdateDialog(release);
    connect(dialog_, &UpdateDialog::update_requested, this, &UpdateController::on_update_requested);
    connect(dialog_, &UpdateDialog::cancel_requested, this, &UpdateController::cancel);
    dialog_->show();
}

void UpdateController::on_update_requested()
{
    if (updater_->is_running() || !dialog_ || handing_over_)
        return;
    // Clears what an earlier attempt left behind; with failed_ still set, fail would show nothing
    // this time.
    background_ = cancel_requested_ = failed_ = false;
    if (!updates_supported()) {
        fail(velqa::tr("One-click updates are available in the packaged application.", CONTEXT));
        return;
    }
    // start_apply clears the busy state itself when it fails, while start_download leaves that to
    // this method.
    dialog_->set_busy(true);
    // A package prepared already needs no second download.
    if (!transaction_id_.isEmpty())
        start_apply(DIALOG_APPLY_TIME_LIMIT_MS);
    else if (!start_download())
        dialog_->set_busy(false);
}

bool UpdateController::start_background_download(const ReleaseInfo& release)
{
    // Refused as well when this package is already prepared or a dialog is on screen. A hidden
    // dialog does not refuse the download; it is dropped below.
    if (updater_->is_running() || handing_over_ || !updates_supported() ||
        (!transaction_id_.isEmpty() && release_ && same_release_asset(*release_, release)) ||
        (dialog_ && dialog_->isVisible()))
        return false;
    if (dialog_)
        dialog_->deleteLater();
    discard_transaction();
    release_ = release;
    cancel_requested_ = failed_ = false;
    background_ = true;
    if (start_download())
        return true;
    background_ = false;
    return false;
}

bool UpdateController::install_prepared(const ReleaseInfo& release, const PreparedUpdate& prepared)
{
    // Here even a hidden dialog refuses. This early return leaves the prepared folder in place,
    // whereas a failed start further down removes it.
    if (updater_->is_running() || handing_over_ || dialog_ || !updates_supported())
        return false;
    release_ = release;
    transaction_id_ = prepared.id;
    background_ = download_ready_ = true;
    cancel_requested_ = failed_ = false;
    if (start_apply(START_APPLY_TIME_LIMIT_MS))
        return true;
    background_ = false;
    discard_transaction();
    return false;
}

void UpdateController::cancel()
{
    // Past this point the installation is under way and the host must stay prepared, so nothing is
    // undone.
    if (handing_over_ || (dialog_ && dialog_->installing))
        return;
    cancel_requested_ = true;
    updater_->cancel();
    host_->abort_update_preparation();
    // If the helper is still running, on_updater_finished does the clearing up when it ends. A
    // finished background download has download_ready_ set and survives a cancel.
    if (!updater_->is_running() && !download_ready_)
        discard_transaction();
}

void UpdateController::cancel_background_download()
{
    // A download that show_release has handed to the user is no longer background_, so it goes on;
    // so does a running apply.
    if (background_ && updater_->is_running() && command_ == QLatin1String("download"))
        cancel();
}

void UpdateController::shutdown()
{
    cancel();
    // Called even when cancel returned early because of a hand-over.
    updater_->stop();
}

} // namespace velqa
