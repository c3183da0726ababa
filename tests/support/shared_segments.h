#pragma once
// The System V shared-memory segments a process made that still exist, as the kernel lists them:
// a screen read through MIT-SHM holds one for as long as it lasts, a read by copies none.
#include <QFile>
#include <QList>
#include <QString>

namespace velqa::test {

inline int shared_segments_made_by(qint64 pid)
{
    QFile table(QStringLiteral("/proc/sysvipc/shm"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    table.readLine(); // the heading
    int count = 0;
    while (!table.atEnd()) {
        // key shmid perms size cpid lpid nattch ...
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() > 4 && fields[4].toLongLong() == pid)
            ++count;
    }
    return count;
}

// The resident bytes of the segments a process made, as the kernel counts them; -1 unreadable.
inline qint64 shared_segment_bytes_resident(qint64 pid)
{
    QFile table(QStringLiteral("/proc/sysvipc/shm"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    table.readLine(); // key shmid perms size cpid lpid nattch uid gid cuid cgid atime dtime ctime rss swap
    qint64 bytes = 0;
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() > 14 && fields[4].toLongLong() == pid)
            bytes += fields[14].toLongLong();
    }
    return bytes;
}

} // namespace velqa::test
