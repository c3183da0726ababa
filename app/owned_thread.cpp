/*
 * Keeps one QThread at a time, which each start replaces after waiting for the earlier body to
 * end.
 */
#include "app/owned_thread.h"

#include "core/crash_handler.h"
#include "core/logger.h"

#include <QDeadlineTimer>
#include <QThread>

namespace velqa {

OwnedThread::OwnedThread() = default;

OwnedThread::~OwnedThread()
{
    if (thread_)
        thread_->wait();
}

void OwnedThread::start(const QString& name, std::function<void()> body)
{
    // The reset below destroys the earlier QThread, which must have finished by then; this wait
    // has no bound.
    if (thread_)
        thread_->wait();
    name_ = name;
    thread_.reset(QThread::create([name, body = std::move(body)] { run_guarded_thread_body(name, body); }));
    thread_->setObjectName(name);
    thread_->start();
}

bool OwnedThread::join(int timeout_ms)
{
    if (!thread_ || thread_->wait(QDeadlineTimer(timeout_ms)))
        return true;
    log_warning({"线程 {name} 在 {ms} ms 内没有结束，继续等待", {{"name", name_}, {"ms", timeout_ms}}}, "MainApp");
    // The thread stays owned after a timeout, so a later join or the destructor can still wait for
    // it.
    return false;
}

bool OwnedThread::running() const
{
    return thread_ && thread_->isRunning();
}

} // namespace velqa
