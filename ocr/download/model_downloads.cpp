/*
 * Keeps the state that a view of the downloads reads, and chains the runtime download to a
 * model's. start() resets that state and passes the id to the ModelDownload, whose signals update
 * the fields before changed() or progress() is emitted. A finished model only flags the runtime as
 * needed; on_stopped() acts on the flag. Cancelling, a failure or quitting withdraws it.
 */
#include "ocr/download/model_downloads.h"

#include "ocr/model_download.h"
#include "ocr/model_locations.h"
#include "ocr/onnx_runtime_version.h"
#include "platform/base/private_files.h"
#include "update/updater_cache.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <memory>

namespace velqa {

namespace {

// Speed over roughly the last three seconds, none in the first half second of a transfer.
constexpr double SPEED_WINDOW_SECONDS = 3.0;
constexpr double SPEED_MIN_SECONDS = 0.5;
// Trimming needs three samples, so at least two stay and slow events still span an interval: with
// samples at 0, 4 and 8 seconds the first is dropped and the speed is taken from 4 to 8.
constexpr std::size_t SPEED_MIN_SAMPLES = 3;

bool usable_runtime_present()
{
    return is_supported_onnx_runtime(onnx_runtime_path());
}

QPointer<ModelDownloads>& registry()
{
    // The QPointer turns null when the application deletes its child, so it never dangles.
    static QPointer<ModelDownloads> instance;
    return instance;
}

} // namespace

ModelDownloads::ModelDownloads(QObject* parent) : QObject(parent), download(new ModelDownload(this))
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    // The shared pointer keeps the timer alive for as long as any copy of the function exists.
    clock = [timer] { return double(timer->nsecsElapsed()) / 1e9; };
    connect(download, &ModelDownload::progress, this, &ModelDownloads::on_progress);
    connect(download, &ModelDownload::finished, this, &ModelDownloads::on_finished);
    connect(download, &ModelDownload::failed, this, &ModelDownloads::on_failed);
    connect(download, &ModelDownload::stopped, this, &ModelDownloads::on_stopped);
}

ModelDownloads* ModelDownloads::instance()
{
    QPointer<ModelDownloads>& current = registry();
    if (current.isNull()) {
        current = new ModelDownloads(QCoreApplication::instance());
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, current.data(),
                &ModelDownloads::on_about_to_quit);
    }
    return current.data();
}

bool ModelDownloads::available()
{
    return model_downloads_offered() && updater_helper_embedded();
}

bool ModelDownloads::start(const QString& id)
{
    if (download->is_running() || shutting_down)
        return false;
    std::optional<QJsonObject> entry = id == RUNTIME_DOWNLOAD_ID ? find_catalog_runtime() : find_catalog_model(id);
    if (!entry)
        return false;
    label =
        id == RUNTIME_DOWNLOAD_ID ? QStringLiteral("ONNX Runtime") : entry->value(QStringLiteral("name")).toString();
    error.clear();
    // received, total and bytes_per_second keep their old values, so they hold only while
    // has_progress and has_speed are true.
    cancel_requested = start_failed = runtime_needed = succeeded = has_progress = false;
    has_speed = false;
    samples.clear();
    const bool ok = download->start(id);
    start_failed = !ok;
    emit changed();
    return ok;
}

void ModelDownloads::cancel()
{
    // Set before the helper is told, so that a finish still arriving does not ask for the runtime.
    cancel_requested = true;
    runtime_needed = false;
    download->updater->cancel();
}

QString ModelDownloads::active_id() const
{
    return download->is_running() ? download->model_id() : QString();
}

void ModelDownloads::on_progress(qint64 received_now, qint64 total_now)
{
    if (total_now < 1)
        return;
    const double now = clock();
    // A smaller count than the last one is a new transfer: its speed starts afresh.
    if (!samples.empty() && received_now < samples.back().received)
        samples.clear();
    samples.push_back({now, received_now});
    while (samples.size() >= SPEED_MIN_SAMPLES && now - samples.front().seconds > SPEED_WINDOW_SECONDS)
        samples.pop_front();
    // From 4,000,000 bytes at 10 s to 10,000,000 at 12 s gives 3,000,000 bytes per second. A lone
    // sample gives dt = 0, which has_speed rules out before the division.
    const double dt = now - samples.front().seconds;
    has_speed = dt >= SPEED_MIN_SECONDS;
    if (has_speed)
        bytes_per_second = double(received_now - samples.front().received) / dt;
    received = received_now;
    total = total_now;
    has_progress = true;
    emit progress();
}

void ModelDownloads::on_finished(const QJsonObject&)
{
    succeeded = true;
    // Only flagged here because start() refuses while the helper runs. The id test keeps a runtime
    // download from requesting itself again.
    runtime_needed = !cancel_requested && error.isEmpty() && download->model_id() != RUNTIME_DOWNLOAD_ID &&
                     find_catalog_runtime().has_value() && !usable_runtime_present();
    emit changed();
    emit models_changed();
}

void ModelDownloads::on_failed(const QString& message)
{
    error = message;
    runtime_needed = false;
    emit changed();
}

void ModelDownloads::on_stopped()
{
    has_progress = false;
    // Copied and cleared first, so the request is used once whether or not the follow-up starts; a
    // successful start() has already emitted changed().
    const bool follow = runtime_needed;
    runtime_needed = false;
    if (follow && !shutting_down && start(RUNTIME_DOWNLOAD_ID))
        return;
    emit changed();
}

void ModelDownloads::on_about_to_quit()
{
    // Set before the helper is stopped, so that a stopped() signal arising from it cannot start
    // the runtime download.
    shutting_down = true;
    runtime_needed = false;
    download->updater->stop();
    download->remove_model_file();
    const QString id = download->model_id();
    // Staged files are removed after the helper was told to stop. The id outlives its download, so
    // this also covers one that ended earlier.
    if (!id.isEmpty())
        platform::remove_tree_no_follow(QDir(models_dir()).filePath(QStringLiteral(".download-") + id));
}

} // namespace velqa
