/*
 * Runs a slow job on a thread of its own, then calls the function the job returned back on this
 * object's thread. A request schedules a start; one made during a run only sets rerun_, and finish
 * then drops that run's outcome and schedules a new run, so an outcome older than the last request
 * is not applied.
 */
#include "settings_dialog/external_refresh.h"

#include <QThread>
#include <QTimer>

namespace velqa {

ExternalRefresh::ExternalRefresh(Job job, QObject* parent) : QObject(parent), job_(std::move(job)) {}

void ExternalRefresh::request()
{
    if (running_) {
        rerun_ = true;
        return;
    }
    schedule();
}

void ExternalRefresh::schedule()
{
    if (scheduled_)
        return;
    scheduled_ = true;
    // Two passes of the event loop, so a burst of requests gives one run.
    QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(0, this, [this] {
            scheduled_ = false;
            start();
        });
    });
}

void ExternalRefresh::start()
{
    running_ = true;
    // Shared by the worker and the finished handler, so it outlives start(). The worker writes it
    // before the thread finishes, and finish reads it only after.
    auto outcome = std::make_shared<std::function<void()>>();
    QThread* thread = QThread::create([job = job_, outcome] { *outcome = job(); });
    connect(thread, &QThread::finished, this, [this, outcome] { finish(outcome); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void ExternalRefresh::finish(const std::shared_ptr<std::function<void()>>& outcome)
{
    running_ = false;
    if (rerun_) {
        rerun_ = false;
        schedule();
        return;
    }
    if (*outcome)
        (*outcome)();
}

} // namespace velqa
