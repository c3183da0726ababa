#include "update/update_controller.h"

#include "core/global_constants.h"
#include "ui/i18n.h"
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
constexpr int DOWNLOAD_TIME_LIMIT_MS = 900000;

void write_release_file(const QString& path, const ReleaseInfo& release)
{
    QJsonObject json = release_info_to_json(release);
    if (release.published_at.isEmpty())
        json.remove(QStringLiteral("published_at"));
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact);
    QFile file(path);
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

bool UpdateController::start_download()
{
    download_ready_ = false;
    try {
        release_file_ = QDir(updater_cache_dir(QStringLiteral("requests"))).filePath(new_update_identifier() + ".json");
        write_release_file(release_file_, *release_);
        command_ = QStringLiteral("download");
        if (dialog_)
            dialog_->status_label->setText(tr("Downloading update...", CONTEXT));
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
    if (event == QLatin1String("progress"))
        show_progress(data);
    else if (event == QLatin1String("downloaded"))
        transaction_id_ = transaction;
}

void UpdateController::show_progress(const QJsonObject& data)
{
    if (!dialog_)
        return;
    const double total = data.value(QStringLiteral("total")).toDouble();
    const double received = data.value(QStringLiteral("received")).toDouble();
    if (total <= 0) {
        dialog_->progress_bar->setRange(0, 0);
        return;
    }
    dialog_->progress_bar->setRange(0, 100);
    dialog_->progress_bar->setValue(int(std::min(100.0, received * 100 / total)));
}

void UpdateController::fail(const QString& reason)
{
    failed_ = true;
    last_error_ = reason;
    host_->abort_update_preparation();
    if (dialog_) {
        dialog_->installing = false;
        dialog_->status_label->setText(tr("Update failed: %1", CONTEXT).arg(reason));
    }
}

void UpdateController::on_updater_finished()
{
    remove_request_file(release_file_);
    release_file_.clear();
    if (dialog_)
        dialog_->set_busy(false);
    const bool ok = !failed_ && !cancel_requested_;
    if (command_ == QLatin1String("download") && !ok)
        discard_transaction();
    if (!background_)
        return;
    background_ = false;
    download_ready_ = ok && !transaction_id_.isEmpty();
    emit background_download_finished(download_ready_);
}

void UpdateController::discard_transaction()
{
    download_ready_ = false;
    if (transaction_id_.isEmpty())
        return;
    try {
        remove_cache_folder(QDir(updater_cache_root()).filePath(transaction_id_));
    } catch (const std::exception&) {
    }
    transaction_id_.clear();
}

void UpdateController::show_release(const ReleaseInfo& release)
{
    const bool same = release_ && same_release_asset(*release_, release);
    if (updater_->is_running()) {
        if (background_ && command_ == QLatin1String("download") && same && !dialog_) {
            // The background download becomes the user's.
            background_ = false;
            release_ = release;
            open_dialog(release);
            dialog_->set_busy(true);
            dialog_->status_label->setText(tr("Downloading update...", CONTEXT));
        } else if (dialog_) {
            dialog_->show();
            dialog_->raise();
        }
        return;
    }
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
    if (updater_->is_running() || !dialog_)
        return;
    background_ = cancel_requested_ = failed_ = false;
    if (!updates_supported()) {
        fail(tr("One-click updates are available in the packaged application.", CONTEXT));
        return;
    }
    // A package prepared already needs no second download.
    if (!transaction_id_.isEmpty())
        return;
    dialog_->set_busy(true);
    if (!start_download())
        dialog_->set_busy(false);
}

bool UpdateController::start_background_download(const ReleaseInfo& release)
{
    if (updater_->is_running() || !updates_supported() ||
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

void UpdateController::cancel()
{
    if (dialog_ && dialog_->installing)
        return;
    cancel_requested_ = true;
    updater_->cancel();
    host_->abort_update_preparation();
    if (!updater_->is_running() && !download_ready_)
        discard_transaction();
}

void UpdateController::cancel_background_download()
{
    if (background_ && updater_->is_running() && command_ == QLatin1String("download"))
        cancel();
}

void UpdateController::shutdown()
{
    cancel();
    updater_->stop();
}

} // namespace velqa
