#include "platform/thread_names.h"

#include <QByteArray>

#include <pthread.h>

namespace velqa::platform {

namespace {
// The kernel keeps 15 bytes and a NUL; a cut inside a UTF-8 sequence would leave a broken name.
QByteArray cut_to_kernel_limit(const QString& name)
{
    QByteArray utf8 = name.toUtf8();
    utf8.replace('\0', ' ');
    qsizetype n = std::min<qsizetype>(utf8.size(), 15);
    while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
        --n;
    utf8.truncate(n);
    return utf8;
}
} // namespace

void set_current_thread_name(const QString& name)
{
    if (name.isEmpty())
        return;
    pthread_setname_np(pthread_self(), cut_to_kernel_limit(name).constData());
}

QString current_thread_name()
{
    char name[64] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0)
        return {};
    return QString::fromUtf8(name);
}

} // namespace velqa::platform
