/*
 * Runs one download from request to installed record. start() writes the catalogue entry to a
 * private request file and launches the helper on it; the helper's events then come back through
 * the slots connected in the constructor. Progress is passed on as a signal, and the "downloaded"
 * event makes complete() hand the staged files to the engine library, which ends in finished or
 * failed. The request file path is held as a member so that every way out can delete the file.
 */
#include "ocr/download/model_download.h"

#include "ocr/engine_text.h"
#include "ocr/model_installer.h"
#include "ocr/model_locations.h"
#include "platform/base/private_files.h"
#include "platform/base/user_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace velqa {

namespace {

// One hour, in milliseconds.
constexpr int TIME_LIMIT_MS = 3600000;
constexpr int NAME_TRIES = 8;
constexpr std::size_t ERROR_BUFFER_BYTES = 1024;

QString random_suffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    // sizeof counts the terminating null, so 63 - 1 = 62 is passed to bounded(), which yields
    // indexes 0 to 61 and so never picks the null.
    for (int at = 0; at < 6; ++at)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return suffix;
}

// A new private file "velqa-model-XXXXXX.json" in the per-user runtime folder; empty when none
// could be made.
QString create_request_file(const QByteArray& text)
{
    const QString folder = platform::runtime_dir();
    if (folder.isEmpty())
        return {};
    // Any failed creation, a name already taken included, uses up one try and the next one draws a
    // new suffix. Mode 0600 limits the file to its owner.
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        const QString path = QDir(folder).filePath(QStringLiteral("velqa-model-%1.json").arg(random_suffix()));
        if (platform::create_exclusive_file(path, text, 0600))
            return path;
    }
    return {};
}

} // namespace

QByteArray model_request_text(const QString& id)
{
    QJsonArray files;
    // The runtime's entry has one record under "file" where a model has an array under "files";
    // wrapping the single record gives both requests the same shape.
    if (id == RUNTIME_DOWNLOAD_ID) {
        const auto runtime = find_catalog_runtime();
        if (!runtime)
            return {};
        files.append(runtime->value(QStringLiteral("file")));
    } else {
        const auto model = find_catalog_model(id);
        if (!model)
            return {};
        files = model->value(QStringLiteral("files")).toArray();
    }
    const QJsonObject request{{QStringLiteral("staging"), id}, {QStringLiteral("files"), files}};
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

ModelDownload::ModelDownload(QObject* parent) : QObject(parent), updater(new ModelUpdaterProcess(this))
{
    connect(updater, &UpdaterProcess::event_received, this, &ModelDownload::on_updater_event);
    connect(updater, &UpdaterProcess::failed, this, &ModelDownload::on_updater_failed);
    connect(updater, &UpdaterProcess::finished, this, &ModelDownload::on_updater_finished);
}

ModelDownload::~ModelDownload()
{
    remove_model_file();
}

bool ModelDownload::start(const QString& id)
{
    if (updater->is_running())
        return false;
    const QByteArray text = model_request_text(id);
    if (text.isEmpty())
        return false;
    const QString path = create_request_file(text);
    if (path.isEmpty())
        return false;
    // The earlier request file goes only once the new one exists, and before its path is
    // overwritten, since the member is the only record of it.
    remove_model_file();
    model_file_path_ = path;
    model_id_ = id;
    error_.clear();
    // Set before the launch because completion_failure() reads it later to choose the generic
    // message.
    updater->is_runtime = id == RUNTIME_DOWNLOAD_ID;
    const QStringList arguments{
        QStringLiteral("--install-exe"), QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
        QStringLiteral("--model-file"),  QDir::toNativeSeparators(path),
        QStringLiteral("--models-dir"),  QDir::toNativeSeparators(models_dir())};
    if (!updater->start(QStringLiteral("download-model"), arguments, TIME_LIMIT_MS)) {
        remove_model_file();
        return false;
    }
    return true;
}

void ModelDownload::remove_model_file()
{
    if (model_file_path_.isEmpty())
        return;
    // Clearing the path makes a repeated call harmless.
    QFile::remove(model_file_path_);
    model_file_path_.clear();
}

void ModelDownload::on_updater_event(const QString& event, const QString&, const QJsonObject& data)
{
    if (event == QLatin1String("progress"))
        emit progress(data.value(QStringLiteral("received")).toInteger(),
                      data.value(QStringLiteral("total")).toInteger());
    else if (event == QLatin1String("downloaded"))
        complete();
}

// The engine library's message, or the generic text when it gave none.
QString ModelDownload::completion_failure(const char* buffer, std::size_t length) const
{
    const QString text = error_text(buffer, length);
    return text.isEmpty() ? model_download_error_text(QString(), updater->is_runtime) : text;
}

// The staged files move into the models folder through the engine library.
void ModelDownload::complete()
{
    const QByteArray folder = native_path_utf8(models_dir());
    // Zeroed so that a failing call which writes no message leaves no stray bytes for
    // completion_failure() to read.
    char error[ERROR_BUFFER_BYTES] = {};
    if (model_id_ == RUNTIME_DOWNLOAD_ID) {
        if (ppocr_finish_runtime_download(folder.constData(), error, sizeof error))
            emit finished(QJsonObject{{QStringLiteral("id"), RUNTIME_DOWNLOAD_ID}});
        else
            on_updater_failed(completion_failure(error, sizeof error));
        return;
    }
    const QByteArray id = model_id_.toUtf8();
    char* record = ppocr_finish_model_download(folder.constData(), id.constData(), error, sizeof error);
    if (record == nullptr) {
        on_updater_failed(completion_failure(error, sizeof error));
        return;
    }
    emit finished(take_engine_json(record).object());
}

void ModelDownload::on_updater_failed(const QString& message)
{
    // Helper failures and completion failures both arrive here, and once a message is stored later
    // ones are dropped until start() clears it.
    if (!error_.isEmpty())
        return;
    error_ = message;
    emit failed(message);
}

void ModelDownload::on_updater_finished()
{
    // The file goes before the signal: a slot of stopped() may call start() at once, and removing
    // afterwards would delete the new download's request file.
    remove_model_file();
    emit stopped();
}

} // namespace velqa
