/*
 * Builds a ProcessControl from /proc and kill(): a process is identified by its start time
 * together with its executable's name, since a pid alone can be reused.
 */
#include "tests/app/proc_process_control.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <csignal>

namespace velqa::test {

namespace {

std::optional<ProcessStamp> stamp_of(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The command name may hold spaces and parentheses; the fields follow the last ")".
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The split begins at field 3, the state, so field 22 is at index 22 - 3 = 19.
    constexpr int START_TIME_FIELD = 19;  // field 22 of the whole line
    if (fields.size() <= START_TIME_FIELD)
        return std::nullopt;
    bool ok = false;
    ProcessStamp stamp;
    stamp.creation_time = fields[START_TIME_FIELD].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    // An unreadable link gives an empty name, and the stamp is still returned.
    stamp.exe_name = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
    return stamp;
}

}  // namespace

ProcessControl proc_process_control()
{
    return ProcessControl{
        stamp_of,
        [](qint64 pid) { return pid > 0 && ::kill(pid_t(pid), SIGTERM) == 0; },
        [] { return QCoreApplication::applicationPid(); },
    };
}

}  // namespace velqa::test
