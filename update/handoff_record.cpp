/*
 * Carries the path of a worker's result file across a restart in one small JSON object.
 * record_handoff overwrites it just before this process quits; take_handoff_result follows the
 * path at a later start and turns what it finds into a HandoffState. Both swallow std::exception,
 * so a start goes on without the notice.
 */
#include "update/handoff_record.h"

#include "update/updater_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace velqa {

namespace {

constexpr char RECORD_NAME[] = "handoff.json";
// 65536 bytes at most are read from the record or the result; a longer file is cut, no longer
// parses and reads as an empty object.
constexpr qint64 RESULT_LIMIT = 1 << 16;

QString record_path()
{
    return QDir(updater_cache_root()).filePath(QString::fromLatin1(RECORD_NAME));
}

QJsonObject read_object(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.read(RESULT_LIMIT)).object();
}

} // namespace

void record_handoff(const QString& result_path)
{
    if (result_path.isEmpty())
        return;
    try {
        QFile file(record_path());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(QJsonObject{{"result", result_path}}).toJson(QJsonDocument::Compact));
    } catch (const std::exception&) {
    }
}

HandoffResult take_handoff_result()
{
    try {
        const QString record = record_path();
        // A missing, unreadable or malformed record and a non-string "result" all come out as an
        // empty path.
        const QString result_path = read_object(record).value(QStringLiteral("result")).toString();
        if (result_path.isEmpty()) {
            QFile::remove(record);
            return {};
        }
        if (!QFile::exists(result_path)) {
            // A worker folder that is gone (collected, or never made) will never hold a result.
            if (QFileInfo(result_path).dir().exists())
                return {HandoffState::pending, {}};
            QFile::remove(record);
            return {};
        }
        const QJsonObject result = read_object(result_path);
        // The record goes before the outcome is judged, so an unreadable result counts as failed
        // once and is not reported at every start.
        QFile::remove(record);
        if (result.value(QStringLiteral("event")).toString() == QLatin1String("complete"))
            return {HandoffState::complete, {}};
        return {HandoffState::failed,
                {result.value(QStringLiteral("code")).toString(), result.value(QStringLiteral("message")).toString()}};
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace velqa
