/*
 * Saves every pin as an image: the GUI thread renders, a pool encodes and writes, and a block
 * shared under a mutex carries the results back. start() works in turns of the event loop, with
 * encoded() counting the results on the GUI thread, while run_to_end() blocks its caller and reads
 * the shared counts instead. Both hold back the next render while two images per pool thread are
 * in flight, so 8 threads mean at most 16 images.
 */
#include "pin/output/pin_save_all.h"

#include "core/logger.h"
#include "core/pool_drain.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "platform/base/cpu_count.h"
#include "save/image_writing.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>

#include <condition_variable>
#include <exception>
#include <mutex>

namespace velqa {

namespace {

const char* const SAVE_ALL_LOG_TAG = "PinManager";

// Rendered images wait for an encoder: a few per thread keep every thread busy without holding
// every pin's image at once.
constexpr int IMAGES_PER_THREAD = 2;

void log_failure(const QString& path)
{
    log_error({"保存钉图失败: {file_path}", {{"file_path", QDir::toNativeSeparators(path)}}}, SAVE_ALL_LOG_TAG);
}

} // namespace

QThreadPool* pin_save_pool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool(QCoreApplication::instance());
        made->setMaxThreadCount(static_cast<int>(platform::base::usable_cpu_count()));
        // A file being written is finished before the process goes; queued ones are dropped.
        drain_pool_before_application_ends(made);
        return made;
    }();
    return pool;
}

std::vector<PinSaveTask> pin_save_tasks(const QList<PinWindow*>& pins, const QString& folder, const QString& prefix)
{
    std::vector<PinSaveTask> tasks;
    int number = 0;
    // A pin's number is fixed here, so one that fails later leaves a gap: if the second of three
    // fails, numbers 1 and 3 are written.
    for (PinWindow* pin : pins)
        tasks.push_back({pin, QDir(folder).filePath(pin_save_file_name(prefix, ++number))});
    return tasks;
}

// What the encoders share with the job: outlives it while encodes are in flight.
struct PinSaveAll::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    PinSaveAll* owner = nullptr; // cleared when the job goes; results are then dropped
    bool report_to_owner = false;
    int in_flight = 0;
    int saved = 0;
    int failed = 0;

    // Runs on a pool thread, once for each queued encode. The post to the owner is made under the
    // lock its destructor also takes, so the owner cannot go between the test and the post; a call
    // still queued when it goes is dropped by Qt.
    void report(bool ok)
    {
        std::lock_guard lock(mutex);
        --in_flight;
        ++(ok ? saved : failed);
        if (owner && report_to_owner)
            QMetaObject::invokeMethod(
                owner, [owner = owner, ok] { owner->encoded(ok); }, Qt::QueuedConnection);
        changed.notify_all();
    }
};

PinSaveAll::PinSaveAll(std::vector<PinSaveTask> tasks, SaveOptions options, Render render, QObject* parent)
    : QObject(parent), tasks_(std::move(tasks)), options_(std::move(options)), render_(std::move(render)),
      shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
}

PinSaveAll::~PinSaveAll()
{
    std::lock_guard lock(shared_->mutex);
    shared_->owner = nullptr;
}

bool PinSaveAll::render_one(std::size_t index)
{
    const PinSaveTask& task = tasks_[index];
    QImage image;
    try {
        // The pointer is null once the window is destroyed; the flag covers one that still exists
        // but is closing. Either way the image stays null and the task fails below.
        if (task.pin && !task.pin->context().modes.closing)
            image = render_(task.pin);
    } catch (const std::exception& e) {
        log_exception(e, "Save all pins", true); // counted as failed, the others still go
    }
    if (image.isNull()) {
        log_failure(task.path);
        return false;
    }
    {
        // Counted before the encode is queued: a fast encode could otherwise report first and take
        // the count to -1, and run_to_end() could see 0 with work left.
        std::lock_guard lock(shared_->mutex);
        ++shared_->in_flight;
    }
    pin_save_pool()->start([shared = shared_, image, path = task.path, options = options_] {
        bool ok = false;
        // An exception must not leave the pool's task, and report() has to follow, or run_to_end()
        // would wait for this image forever.
        try {
            ok = write_image_file(image, path, QStringLiteral("PNG"), options);
        } catch (const std::exception& e) {
            log_exception(e, "Save all pins", true);
        }
        if (!ok)
            log_failure(path);
        shared->report(ok);
    });
    return true;
}

std::pair<int, int> PinSaveAll::run_to_end()
{
    const int limit = pin_save_pool()->maxThreadCount() * IMAGES_PER_THREAD;
    int not_rendered = 0;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        {
            // The lock ends with this block because render_one() takes the same mutex, which is
            // not recursive.
            std::unique_lock lock(shared_->mutex);
            shared_->changed.wait(lock, [&] { return shared_->in_flight < limit; });
        }
        if (!render_one(i))
            ++not_rendered;
    }
    // Failed renders never entered the shared counts, so they are added here: 10 tasks with 1 not
    // rendered and 2 not written give (7, 3).
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return shared_->in_flight == 0; });
    return {shared_->saved, shared_->failed + not_rendered};
}

void PinSaveAll::start()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->report_to_owner = true;
    }
    // Even with nothing to save the counts come from the event loop, after the caller connected.
    if (tasks_.empty()) {
        QTimer::singleShot(0, this, [this] { emit finished(0, 0); });
        return;
    }
    render_queued_ = true;
    QTimer::singleShot(0, this, &PinSaveAll::render_next);
}

// One pin a turn, so that input and painting run between the renders.
void PinSaveAll::render_next()
{
    // At most one turn is queued at a time. At the limit none is, and encoded() queues the next:
    // with a limit of 4, the fifth pin waits until a result arrives.
    render_queued_ = false;
    const int limit = pin_save_pool()->maxThreadCount() * IMAGES_PER_THREAD;
    if (next_ >= tasks_.size() || in_flight_ >= limit)
        return;
    if (render_one(next_++)) {
        ++in_flight_;
    } else {
        ++failed_;
        emit progress(saved_ + failed_, total());
        if (saved_ + failed_ == total()) {
            emit finished(saved_, failed_);
            return;
        }
    }
    if (next_ < tasks_.size() && in_flight_ < limit) {
        render_queued_ = true;
        QTimer::singleShot(0, this, &PinSaveAll::render_next);
    }
}

void PinSaveAll::encoded(bool ok)
{
    --in_flight_;
    ++(ok ? saved_ : failed_);
    emit progress(saved_ + failed_, total());
    if (saved_ + failed_ == total()) {
        emit finished(saved_, failed_);
        return;
    }
    if (!render_queued_ && next_ < tasks_.size()) {
        render_queued_ = true;
        QTimer::singleShot(0, this, &PinSaveAll::render_next);
    }
}

} // namespace velqa
