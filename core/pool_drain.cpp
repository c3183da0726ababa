#include "core/pool_drain.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QThreadPool>

namespace velqa {

namespace {

// The GUI thread alone adds to it and reads it.
QList<QPointer<QThreadPool>>& drained_pools()
{
    static auto* pools = new QList<QPointer<QThreadPool>>;
    return *pools;
}

void drain(QThreadPool* pool)
{
    pool->clear();
    pool->waitForDone();
}

// Qt runs post routines first thing in the application object's destructor, before the GUI
// goes; a pool parented to the application object is deleted only after it.
void drain_every_pool()
{
    for (const QPointer<QThreadPool>& pool : drained_pools())
        if (pool)
            drain(pool);
}

} // namespace

void drain_pool_before_application_ends(QThreadPool* pool)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!pool || !app)
        return;
    // Qt forgets its post routines once it has run them: once for each application object.
    static QPointer<QCoreApplication> routine_of;
    if (routine_of != app) {
        qAddPostRoutine(drain_every_pool);
        routine_of = app;
    }
    drained_pools().append(pool);
    QObject::connect(app, &QCoreApplication::aboutToQuit, pool, [pool] { drain(pool); });
}

} // namespace velqa
