#include "settings/settings_file_health.h"

#include "core/logger.h"
#include "settings/startup_notices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QTemporaryFile>

#include <vector>

namespace velqa {

namespace {

const QString kHealthTag = QStringLiteral("Settings");
// Enough bytes that a full disk refuses them, few enough to cost nothing.
constexpr qsizetype kTrialBytes = 4096;

struct NoticeDesk {
    SettingsNoticeReceiver receiver;
    // Noticed before anyone listened: the settings are opened before the tray is there.
    std::vector<SettingsFileNotice> kept;
};

NoticeDesk& desk()
{
    static NoticeDesk made;
    return made;
}

// The entries an INI text holds, one per section and key, as the store would read them had no
// line stopped it.
qsizetype written_entries(const QByteArray& text)
{
    QSet<QByteArray> entries;
    QByteArray section;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            section = line;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            entries.insert(section + '\n' + line.first(equals).trimmed());
    }
    return entries.size();
}

// "settings.ini.damaged-20270101-170000" beside the file (UTC), a number added when taken.
QString free_copy_name(const QString& file)
{
    const QString stem = file + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stem;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QLatin1Char('-') + QString::number(n);
    return name;
}

// A copy made by an earlier start of the same damaged bytes, which a start that wrote nothing
// leaves as it was: the user was told of it then.
QString earlier_copy_of(const QString& file, const QByteArray& bytes)
{
    const QFileInfo info(file);
    const QStringList copies = info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files,
                                                    QDir::Name | QDir::Reversed);
    for (const QString& name : copies) {
        QFile copy(info.dir().filePath(name));
        if (copy.size() == bytes.size() && copy.open(QIODevice::ReadOnly) && copy.readAll() == bytes)
            return copy.fileName();
    }
    return {};
}

} // namespace

void log_settings_file_line(int level, const LogMessage& message)
{
    if (!logger().is_initialised()) {
        queue_startup_notice(level, message);
        return;
    }
    if (level >= 40)
        log_error(message, kHealthTag);
    else if (level >= 30)
        log_warning(message, kHealthTag);
    else
        log_info(message, kHealthTag);
}

void set_settings_notice_receiver(SettingsNoticeReceiver receiver)
{
    desk().receiver = std::move(receiver);
    if (!desk().receiver)
        return;
    std::vector<SettingsFileNotice> kept;
    kept.swap(desk().kept);
    for (const SettingsFileNotice& notice : kept)
        desk().receiver(notice);
}

void tell_settings_notice(const SettingsFileNotice& notice)
{
    if (desk().receiver)
        desk().receiver(notice);
    else
        desk().kept.push_back(notice);
}

QString keep_unread_settings_file(const QSettings& store)
{
    const QString path = store.fileName();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    if (written_entries(bytes) <= store.allKeys().size())
        return {};
    const QString shown = QDir::toNativeSeparators(path);
    if (const QString earlier = earlier_copy_of(path, bytes); !earlier.isEmpty()) {
        log_settings_file_line(30, {"设置文件 {file} 未能完整读取，原文件此前已保留为 {copy}",
                                    {{"file", shown}, {"copy", QDir::toNativeSeparators(earlier)}}});
        return earlier;
    }
    const QString copy = free_copy_name(path);
    if (!file.copy(copy)) {
        log_settings_file_line(40, {"设置文件 {file} 未能完整读取，也无法在旁边保留原文件: {reason}",
                                    {{"file", shown}, {"reason", file.errorString()}}});
        return {};
    }
    SettingsFileNotice notice;
    notice.kind = SettingsFileNotice::Kind::kept_aside;
    notice.file = shown;
    notice.copy = QDir::toNativeSeparators(copy);
    log_settings_file_line(30, {"设置文件 {file} 未能完整读取，原文件已保留为 {copy}，读不到的设置取默认值",
                                {{"file", notice.file}, {"copy", notice.copy}}});
    tell_settings_notice(notice);
    return copy;
}

std::optional<SettingsFileNotice> unsaved_settings_cause(const QSettings& store, bool store_failed)
{
    SettingsFileNotice notice;
    notice.kind = SettingsFileNotice::Kind::not_saved;
    notice.file = QDir::toNativeSeparators(store.fileName());
    const QString folder = QFileInfo(store.fileName()).absolutePath();
    QTemporaryFile trial(folder + QStringLiteral("/.settings-write-check-XXXXXX"));
    if (!trial.open()) {
        notice.cause = SettingsFileNotice::Cause::folder_not_writable;
        notice.detail = trial.errorString();
        return notice;
    }
    if (trial.write(QByteArray(kTrialBytes, ' ')) != kTrialBytes || !trial.flush()) {
        notice.cause = SettingsFileNotice::Cause::disk_full;
        notice.detail = trial.errorString();
        return notice;
    }
    if (!store_failed)
        return std::nullopt;
    notice.cause = SettingsFileNotice::Cause::file_not_written;
    return notice;
}

} // namespace velqa
