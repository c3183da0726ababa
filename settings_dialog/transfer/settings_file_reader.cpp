#include "settings_dialog/transfer/settings_file_reader.h"

#include "platform/base/plain_files.h"
#include "settings/tool_settings_manager.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace velqa::settings_transfer {

const QString format_id = QStringLiteral("velqa-settings");

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);

// A settings file of every key with long toolbar layouts and upload targets stays far below this;
// a larger file is not one, and reading it whole would only hold the program's memory.
constexpr std::size_t kLargestSettingsFile = 4 * 1024 * 1024;

std::string text_of(const QString& text)
{
    return text.toUtf8().toStdString();
}

// A whole number not above 1; fractional, textual or missing versions are refused.
void check_version(const QJsonValue& version)
{
    const bool whole = version.isDouble() && std::floor(version.toDouble()) == version.toDouble();
    if (whole && version.toDouble() <= 1)
        return;
    const QByteArray shown = QJsonDocument(QJsonArray{version}).toJson(QJsonDocument::Compact);
    throw SettingsFileError("unsupported format version: " + shown.toStdString());
}

bool is_setting_value(const QJsonValue& value)
{
    return value.isString() || value.isDouble() || value.isBool() || value.isArray();
}

} // namespace

QStringList paths_of_kind(int kind)
{
    QStringList paths;
    for (const SettingsKeyInfo& row : ToolSettingsManager::key_table()) {
        if (row.kind == kind)
            paths << row.storage_path;
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

QVariantMap read_ini_settings(const QString& path)
{
    static const QStringList ordinary = paths_of_kind(0);
    const QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        throw SettingsFileError("malformed settings file");
    QVariantMap imported;
    for (const QString& storage_path : ordinary) {
        if (file.contains(storage_path))
            imported.insert(storage_path, file.value(storage_path));
    }
    if (imported.isEmpty())
        throw SettingsFileError("not a Velqa settings file");
    return imported;
}

QVariantMap read_json_settings(const QByteArray& bytes)
{
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse_error);
    if (parse_error.error != QJsonParseError::NoError)
        throw SettingsFileError(text_of(parse_error.errorString()));
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QStringLiteral("format")) != QJsonValue(format_id) ||
        !root.value(QStringLiteral("settings")).isObject())
        throw SettingsFileError("not a Velqa settings file");
    check_version(root.value(QStringLiteral("version")));

    const QSet<QString>& machine_bound = ToolSettingsManager::machine_store_path_set();
    const QJsonObject settings = root.value(QStringLiteral("settings")).toObject();
    QVariantMap imported;
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        if (it.key().isEmpty() || machine_bound.contains(it.key()) || !is_setting_value(it.value()))
            continue;
        imported.insert(it.key(), it.value().toVariant());
    }
    return imported;
}

namespace {

QByteArray read_bounded_file(const QString& path)
{
    // The user may well pick a link to a settings file; the reader itself follows none, so the
    // file it checks is the file it reads.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const std::string target = QFile::encodeName(canonical.isEmpty() ? path : canonical).toStdString();
    std::string bytes;
    if (const platform::base::FileError error = platform::base::read_small_file(target, kLargestSettingsFile, bytes))
        throw SettingsFileError(error.text);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The INI reader needs a file: the bytes already read and checked go to a private copy, so that
// the file picked cannot change into something else between the check and the read.
QVariantMap read_ini_bytes(const QByteArray& bytes)
{
    const QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("settings.ini"));
    QFile file(copy);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw SettingsFileError("no room for a copy of the settings file");
    file.close();
    return read_ini_settings(copy);
}

QVariantMap read_checked_bytes(QByteArray bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        bytes.remove(0, kUtf8Bom.size());
    if (bytes.trimmed().startsWith('{'))
        return read_json_settings(bytes);
    return read_ini_bytes(bytes);
}

} // namespace

QVariantMap read_settings_file(const QString& path)
{
    try {
        return read_checked_bytes(read_bounded_file(path));
    } catch (const SettingsFileError&) {
        throw;
    } catch (const std::exception& error) {
        // Whatever else fails in reading (memory among it) means the same to the user: the file
        // cannot be used.
        throw SettingsFileError(error.what());
    }
}

} // namespace velqa::settings_transfer
