/*
 * Runs a one-slot hand-off between callers and a pool worker. A request overwrites the slot and
 * starts a worker only when none is running; the worker empties the slot, scales and posts the
 * result to the GUI thread until it finds the slot empty. The mutex guards the slot and both
 * flags.
 */
#include "pin/content/pin_display_scaler.h"

#include "core/pool_drain.h"
#include "platform/base/cpu_count.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace velqa {

QThreadPool* pin_scaler_pool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool(QCoreApplication::instance());
        made->setMaxThreadCount(static_cast<int>(std::min(2u, platform::base::usable_cpu_count())));
        made->setThreadPriority(QThread::LowPriority);
        // Queued runs are dropped at the end; a running one holds its scaler and finishes.
        drain_pool_before_application_ends(made);
        return made;
    }();
    return pool;
}

QImage pin_scaled_image(const QImage& image, QSize size)
{
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void PinDisplayScaler::request(const QImage& image, QSize size, QWidget* window, Callback callback)
{
    std::lock_guard lock(mutex_);
    pending_ = Request{image, size, window, std::move(callback)};
    has_pending_ = true;
    if (worker_running_)
        return;
    worker_running_ = true;
    // The captured shared pointer keeps the scaler alive until the run ends, so the scaler itself
    // must be owned by a shared_ptr.
    pin_scaler_pool()->start([self = shared_from_this()] { self->run_pending(); });
}

void PinDisplayScaler::clear_pending()
{
    // Drops only a waiting request; a job already taken still delivers its callback.
    std::lock_guard lock(mutex_);
    pending_ = Request{};
    has_pending_ = false;
}

void PinDisplayScaler::run_pending()
{
    for (;;) {
        Request job;
        {
            std::lock_guard lock(mutex_);
            if (!has_pending_) {
                // Cleared under the same lock as the empty check: a request arriving later sees no
                // worker and starts one, so none is stranded.
                worker_running_ = false;
                return;
            }
            job = std::move(pending_);
            pending_ = Request{};
            has_pending_ = false;
        }
        // Scaled outside the lock, so request() does not wait for it.
        const QImage scaled = pin_scaled_image(job.image, job.size);
        if (scaled.isNull())
            continue;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window = job.window, callback = std::move(job.callback), scaled] {
                if (window && callback)
                    callback(QPixmap::fromImage(scaled));
            },
            Qt::QueuedConnection);
    }
}

} // namespace velqa
