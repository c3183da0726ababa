// Idle release of the OCR service's engines: a single-shot timer on the GUI thread wakes a check
// on a background task, which never waits for the engine lock.
#include "core/background_tasks.h"
#include "core/window_helpers.h"
#include "ocr/ocr_manager.h"

#include <QCoreApplication>

namespace velqa {

namespace {

constexpr int WORKING_SET_TRIM_DELAY_MS = 1500;
// Used in a whole-number division for the log text: 1800000 ms gives 30, and 90000 ms gives 1.
constexpr std::int64_t MS_PER_MINUTE = 60000;

} // namespace

// An unchanged value returns early, so setting it again does not restart a running countdown.
void OCRManager::set_release_when_idle(std::chrono::milliseconds idle)
{
    if (idle_release.exchange(idle) == idle)
        return;
    if (idle.count() <= 0) {
        post_to_application([this] {
            if (idle_timer)
                idle_timer->stop();
        });
        return;
    }
    start_idle_timer(idle);
}

// Callable from worker threads: the timer is made and started inside the posted call, on the
// thread it lives on. Starting it while it runs restarts the countdown, so repeated uses keep one
// timer.
void OCRManager::start_idle_timer(std::chrono::milliseconds ms)
{
    post_to_application([this, ms] {
        if (!idle_timer) {
            auto* timer = new QTimer(QCoreApplication::instance());
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, timer, [this] { on_idle_timeout(); });
            idle_timer = timer;
        }
        idle_timer->start(ms);
    });
}

void OCRManager::mark_used()
{
    record_use();
    const std::chrono::milliseconds idle = idle_release.load();
    if (idle.count() >= 1)
        start_idle_timer(idle);
}

void OCRManager::on_idle_timeout()
{
    try {
        run_background_task([this] { release_if_idle(); }, QStringLiteral("OcrIdleRelease"));
    } catch (const std::exception&) {
        start_idle_timer(BUSY_RETRY); // refused while an update is being prepared
    }
}

void OCRManager::release_if_idle()
{
    const std::chrono::milliseconds idle = idle_release.load();
    if (idle.count() == 0)
        return;
    // engine_mutex is recursive, so reset() below can lock it again on this thread.
    std::unique_lock engine_lock(engine_mutex, std::try_to_lock);
    if (!engine_lock.owns_lock()) {
        start_idle_timer(BUSY_RETRY);
        return;
    }
    // The timer is left unarmed here; initialize_ppocr arms it again through mark_used once an
    // engine exists.
    if (!ppocr_engine && !oneocr_engine)
        return;
    // A use may have been recorded since the timer was armed. With 1800000 ms configured and the
    // last use 600000 ms ago, 1200000 ms remain and the timer is armed for just those.
    const std::int64_t remaining = idle.count() - (now_ms() - last_used_ms.load());
    if (remaining > 0) {
        start_idle_timer(std::chrono::milliseconds(remaining));
        return;
    }
    reset();
    log_ocr({"OCR 引擎 {minutes} 分钟未使用，已释放", {{"minutes", qint64(idle.count() / MS_PER_MINUTE)}}}, "INFO");
    post_to_application([] { schedule_working_set_trim(WORKING_SET_TRIM_DELAY_MS); });
}

// Unlike release_if_idle, this waits for a running recognition to finish.
void OCRManager::reset()
{
    std::lock_guard engine_lock(engine_mutex);
    release_ppocr_locked();
    release_oneocr_locked();
    log_ocr("OCR 管理器状态已重置", "INFO");
}

} // namespace velqa
