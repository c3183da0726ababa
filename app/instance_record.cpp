#include "app/instance_record.h"

#include "app/instance_channel.h"
#include "core/logger.h"
#include "core/process_control.h"
#include "platform/base/private_files.h"
#include "platform/base/process_identity.h"
#include "platform/base/user_folders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cstdlib>
#include <mutex>

namespace velqa {

namespace {

const QString INSTANCE_RECORD_LOG_TAG = QStringLiteral("SingleInstance");
constexpr int TAKE_OVER_LOCK_WAIT_MS = 3000;
constexpr int ORDERLY_END_GRACE_MS = 2500;
constexpr int END_POLL_MS = 20;

QString executable_file_name()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// Written and read without following a link someone may have planted in its place.
bool write_record(const QString& path, const QByteArray& bytes, QString* error)
{
    if (platform::is_symlink(path))
        QFile::remove(path);
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

qint64 own_pid_of(const ProcessControl& control)
{
    return control.current_pid ? control.current_pid() : QCoreApplication::applicationPid();
}

QString& registered_record_path()
{
    static QString path;
    return path;
}

void remove_registered_record()
{
    remove_own_instance_record(registered_record_path(), QCoreApplication::applicationPid());
}

// Asked first, so that the older instance closes in order and logs that it was replaced; one
// that is still there after the grace time is ended outright.
bool end_older_instance(qint64 pid)
{
    const auto identity = process_identity(pid);
    if (!identity)
        return false;
    if (platform::ask_process_to_end(pid)) {
        QDeadlineTimer grace(ORDERLY_END_GRACE_MS);
        while (!grace.hasExpired()) {
            const auto now = process_identity(pid);
            if (!now || now->creation_time != identity->creation_time)
                return true;
            QThread::msleep(END_POLL_MS);
        }
    }
    return terminate_process(std::uint32_t(pid));
}

} // namespace

ProcessControl system_process_control()
{
    return ProcessControl{
        [](qint64 pid) -> std::optional<ProcessStamp> {
            const auto identity = process_identity(pid);
            if (!identity)
                return std::nullopt;
            return ProcessStamp{identity->creation_time, identity->exe_name, identity->same_user};
        },
        [](qint64 pid) { return pid > 0 && pid <= qint64(UINT32_MAX) && end_older_instance(pid); },
        [] { return QCoreApplication::applicationPid(); },
    };
}

QString instance_record_path()
{
    const QString dir = platform::runtime_dir();
    if (dir.isEmpty())
        return {};
    return QDir(dir).filePath(executable_file_name() + QStringLiteral(".pid"));
}

InstanceRecord read_instance_record(const QString& path)
{
    InstanceRecord record;
    if (path.isEmpty() || platform::is_symlink(path))
        return record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return record;
    QStringList parts;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            parts.append(line.trimmed());
    }
    if (parts.isEmpty())
        return record;
    bool ok = false;
    record.pid = parts[0].toLongLong(&ok, 10);
    if (!ok)
        return record;
    if (parts.size() > 1) {
        record.start_time = parts[1].toULongLong(&ok, 10);
        if (!ok)
            return InstanceRecord{};
        record.has_start_time = true;
    }
    record.valid = true;
    return record;
}

bool record_names_other_instance(const InstanceRecord& record, qint64 own_pid, const QString& own_file_name,
                                 const ProcessControl& control)
{
    Q_UNUSED(own_file_name);
    if (record.pid == own_pid || record.pid <= 0 || !control.identity)
        return false;
    // Only a process of this user, recognised by its creation time: a record without one could
    // name any process that happens to carry the program's name, another user's included.
    if (!record.has_start_time)
        return false;
    const auto live = control.identity(record.pid);
    if (!live || !live->same_user)
        return false;
    return record.start_time == live->creation_time;
}

void end_recorded_instance(const ProcessControl& control, const QString& given_path)
{
    const QString path = given_path.isEmpty() ? instance_record_path() : given_path;
    const qint64 own_pid = own_pid_of(control);
    const auto own = control.identity ? control.identity(own_pid) : std::nullopt;
    const QString own_file_name = own ? own->exe_name : executable_file_name();

    const InstanceRecord record = read_instance_record(path);
    if (record.valid) {
        const QVariant old_pid = record.pid;
        if (record_names_other_instance(record, own_pid, own_file_name, control)) {
            if (control.terminate && control.terminate(record.pid))
                log_info({"已终止旧实例 (PID {old_pid})", {{"old_pid", old_pid}}}, INSTANCE_RECORD_LOG_TAG);
            else
                log_warning({"旧实例 (PID {old_pid}) 终止失败", {{"old_pid", old_pid}}}, INSTANCE_RECORD_LOG_TAG);
        } else {
            log_debug({"实例记录 (PID {old_pid}) 未通过身份校验，不终止", {{"old_pid", old_pid}}},
                      INSTANCE_RECORD_LOG_TAG);
        }
    }
}

void claim_instance_record(const ProcessControl& control, const QString& given_path)
{
    const QString path = given_path.isEmpty() ? instance_record_path() : given_path;
    const qint64 own_pid = own_pid_of(control);
    const auto own = control.identity ? control.identity(own_pid) : std::nullopt;
    end_recorded_instance(control, path);

    QByteArray bytes = QByteArray::number(own_pid) + '\n';
    if (own)
        bytes += QByteArray::number(own->creation_time) + '\n';
    QString error;
    if (path.isEmpty())
        log_exception_text(QStringLiteral("no private runtime folder"), "写入实例记录", true);
    else if (!write_record(path, bytes, &error))
        log_exception_text(error, "写入实例记录", true);

    registered_record_path() = path;
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(remove_registered_record); });
}

void remove_own_instance_record()
{
    remove_own_instance_record(instance_record_path(), QCoreApplication::applicationPid());
}

void remove_own_instance_record(const QString& path, qint64 own_pid)
{
    const InstanceRecord record = read_instance_record(path);
    if (record.valid && record.pid == own_pid)
        QFile::remove(path);
}

bool InstanceLock::take_over(const ProcessControl& control)
{
    // The record is written only by the holder of the lock: a start that loses a race must
    // not leave its own name in it, or the next take-over would miss the real resident.
    if (!try_acquire(0)) {
        end_recorded_instance(control);
        if (!try_acquire(TAKE_OVER_LOCK_WAIT_MS)) {
            log_warning("另一个实例持有主实例锁，本进程不作为常驻实例运行", INSTANCE_RECORD_LOG_TAG);
            return false;
        }
    }
    claim_instance_record(control);
    return true;
}

} // namespace velqa
