/*
 * Decides which folder holds the models and which ONNX Runtime file is used, and turns the engine
 * library's C strings into Qt JSON values. Nearly every query goes through models_dir(), which
 * works the folder out anew on each call, so a changed override counts from the next call on.
 * Queries answer a missing or unreadable record with none or an empty value, while loading,
 * importing and deleting throw with the text the library left in the error buffer. Two
 * process-wide mutexes guard the override and the loading of the runtime.
 */
#include "ocr/model_locations.h"

#include "core/environment.h"
#include "ocr/engine_text.h"
#include "ocr/model_download.h"
#include "ocr/model_installer.h"
#include "ocr/onnx_runtime_version.h"
#include "platform/base/user_folders.h"
#include "ppocr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>

#include <array>
#include <stdexcept>

namespace velqa {

namespace {

constexpr std::size_t ERROR_BUFFER_SIZE = 1024;

// Never destroyed: a recognition that outlives the exit wait may still ask for the folder.
QMutex& override_mutex()
{
    static QMutex* const mutex = new QMutex;
    return *mutex;
}

// Hands out a reference, so override_mutex must be held for as long as the caller reads or writes
// through it.
QString& models_override()
{
    static QString* const folder = new QString;
    return *folder;
}

QMutex& runtime_mutex()
{
    static QMutex* const mutex = new QMutex;
    return *mutex;
}

// The bytes are a temporary: a constData() pointer taken from them lasts only to the end of the
// full call expression.
QByteArray models_dir_utf8()
{
    return native_path_utf8(models_dir());
}

std::optional<QJsonObject> object_of(char* text)
{
    const QJsonDocument document = take_engine_json(text);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// The first match wins over later duplicates. A missing or non-string field reads as empty text,
// so an empty value matches an entry that lacks the key.
std::optional<QJsonObject> first_with(const QJsonArray& entries, const QString& key, const QString& value)
{
    for (const QJsonValue& entry : entries)
        if (entry.isObject() && entry.toObject().value(key).toString() == value)
            return entry.toObject();
    return std::nullopt;
}

} // namespace

QString models_dir()
{
    {
        // The inner block drops the lock before the file system is asked about folders.
        QMutexLocker lock(&override_mutex());
        if (!models_override().isEmpty())
            return models_override();
    }
    const QString program = QCoreApplication::applicationDirPath();
    const QString beside = QDir(program).filePath(QStringLiteral("models"));
    // The same choice as the set-up's: beside the program unless that place cannot be written.
    const QFileInfo beside_info(beside);
    // An existing models folder is judged by its own permission, a missing one by that of the
    // program folder that would have to hold it. A writable models folder inside a read-only
    // program folder is therefore still chosen.
    if (beside_info.isDir() ? beside_info.isWritable() : QFileInfo(program).isWritable())
        return beside;
    return QDir(platform::local_app_data_dir()).filePath(QStringLiteral("velqa/models"));
}

void set_models_dir_override(const QString& folder)
{
    QMutexLocker lock(&override_mutex());
    models_override() = folder;
}

QString user_runtime_path()
{
    return QDir(local_app_data_dir())
        .filePath(QStringLiteral("runtime/%1/%2").arg(RUNTIME_ARCHITECTURE, ONNX_RUNTIME_FILE_NAME));
}

// A file counts only when it exists and is a supported version, the one in the models folder
// first. With neither usable the models path comes back all the same, so the result is no proof
// that a file is there.
QString onnx_runtime_path()
{
    const QString in_models = QDir(models_dir()).filePath(ONNX_RUNTIME_FILE_NAME);
    if (QFileInfo::exists(in_models) && is_supported_onnx_runtime(in_models))
        return in_models;
    const QString per_user = user_runtime_path();
    if (QFileInfo::exists(per_user) && is_supported_onnx_runtime(per_user))
        return per_user;
    return in_models;
}

void load_onnx_runtime(const QString& path)
{
    std::array<char, ERROR_BUFFER_SIZE> error{};
    QMutexLocker lock(&runtime_mutex());
    if (!ppocr_init_runtime(native_path_utf8(path).constData(), error.data(), error.size()))
        throw std::runtime_error(error_text(error.data(), error.size()).toStdString());
}

QJsonObject model_catalog()
{
    char* text = ppocr_catalog_json();
    const std::string catalogue = text != nullptr ? text : "";
    // The text was copied above, since it is gone after this call.
    engine_string_free(text);
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(with_download_hosts(catalogue)));
    return document.isObject() ? document.object() : QJsonObject();
}

std::optional<QJsonObject> find_catalog_model(const QString& id)
{
    return first_with(model_catalog().value(QStringLiteral("models")).toArray(), QStringLiteral("id"), id);
}

std::optional<QJsonObject> find_catalog_runtime()
{
    return first_with(model_catalog().value(QStringLiteral("runtimes")).toArray(), QStringLiteral("arch"),
                      RUNTIME_ARCHITECTURE);
}

// Anything but a JSON array becomes an empty list, so a failed listing looks like a folder without
// models.
QJsonArray installed_models(const QString& folder)
{
    const QJsonDocument document = take_engine_json(ppocr_list_models(native_path_utf8(folder).constData()));
    return document.isArray() ? document.array() : QJsonArray();
}

std::optional<QJsonObject> find_installed_model(const QString& id)
{
    return object_of(ppocr_installed_model(models_dir_utf8().constData(), id.toUtf8().constData()));
}

std::optional<QJsonObject> preferred_installed_model()
{
    return object_of(ppocr_preferred_model(models_dir_utf8().constData()));
}

void clean_model_staging()
{
    if (QFileInfo(models_dir()).isDir())
        ppocr_clean_staging(models_dir_utf8().constData());
}

std::optional<QJsonObject> model_in_folder(const QString& folder)
{
    // The library wants the parent folder and the model's name apart. For "/a/models/foo/"
    // cleanPath drops the last slash, which gives "/a/models" and "foo"; with the slash kept,
    // fileName() would be empty.
    const QFileInfo info(QDir::cleanPath(folder));
    return object_of(
        ppocr_model_in_folder(native_path_utf8(info.absolutePath()).constData(), info.fileName().toUtf8().constData()));
}

QJsonObject import_model(const QString& name, const QString& det, const QString& rec, const QString& dict)
{
    // Without a recognition run before (none can run before a first model is installed) nothing
    // has loaded the runtime that the load check needs.
    load_onnx_runtime(onnx_runtime_path());
    std::array<char, ERROR_BUFFER_SIZE> error{};
    const QByteArray dict_path = native_path_utf8(dict);
    // An empty dictionary path is passed as null, not as an empty string.
    char* text = ppocr_import_model(models_dir_utf8().constData(), name.toUtf8().constData(),
                                    native_path_utf8(det).constData(), native_path_utf8(rec).constData(),
                                    dict.isEmpty() ? nullptr : dict_path.constData(), error.data(), error.size());
    if (!text)
        throw std::runtime_error(error_text(error.data(), error.size()).toStdString());
    return take_engine_json(text).object();
}

void delete_model(const QString& id)
{
    std::array<char, ERROR_BUFFER_SIZE> error{};
    if (!ppocr_delete_model(models_dir_utf8().constData(), id.toUtf8().constData(), error.data(), error.size()))
        throw std::runtime_error(error_text(error.data(), error.size()).toStdString());
}

} // namespace velqa
