/*
 * Computes the filling of an erased area on a background pool and brings the result back to the
 * objects that show it. A fill moves from idle to running to done: a timer or a direct request
 * builds a job from the provider's input, the job runs the engine, and a queued call delivers the
 * result on the application's thread. Several fills can listen to one job, each with its own
 * offset, and the job is cancelled when the last one leaves. Jobs of one fill are chained, so a
 * new one waits for or takes over its predecessors.
 */
#include "canvas/items/smart_erase_fill.h"

#include "core/pool_drain.h"
#include "platform/base/cpu_count.h"
#include "platform/base/thread_priority.h"
#include "smart_erase.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThreadPool>
#include <QTransform>

#include <algorithm>
#include <exception>

namespace velqa {

namespace {

// Pixels of surroundings that the engine gets on each side of the box, as far as the image
// reaches. A box of 100 by 50 well inside a large image is handed over as 1124 by 1074.
constexpr int kCropMargin = 512;
// Progress shows after 200 ms, so a quick fill finishes without it, and then repaints about 30
// times a second.
constexpr int kProgressDelayMs = 200;
constexpr int kProgressFrameMs = 33;

// Called by the engine with the job's flag as context; the callback is passed along only with a
// flag, so the context is not null here.
uint8_t read_cancel_flag(void* context)
{
    return static_cast<const std::atomic<bool>*>(context)->load() ? 1 : 0;
}

// Submits the job; the runnable gives up its reference when it posts the result, so the last
// reference (and the guarded listeners with it) goes on the GUI thread.
void submit(std::shared_ptr<SmartEraseJob> job, int priority)
{
    smart_erase_pool().start(QRunnable::create([job = std::move(job)]() mutable {
                                 // The fill and the engine's workers give way to the editor.
                                 platform::run_current_thread_in_background();
                                 job->run();
                                 QCoreApplication* app = QCoreApplication::instance();
                                 // Without an application there is no thread to deliver to, and
                                 // the result goes with the job.
                                 if (!app)
                                     return;
                                 QMetaObject::invokeMethod(
                                     app, [job = std::move(job)] { SmartEraseFill::deliver_to_listeners(job); },
                                     Qt::QueuedConnection);
                             }),
                             priority);
}

} // namespace

QThreadPool& smart_erase_pool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool();
        // A quarter of the processors, but one or two threads: 4 processors give 1, 8 or more give
        // 2.
        made->setMaxThreadCount(std::clamp(static_cast<int>(platform::base::usable_cpu_count()) / 4, 1, 2));
        made->setObjectName(QStringLiteral("smart-erase"));
        // A fill whose canvas went is cancelled and ends soon; none runs on into the exit.
        drain_pool_before_application_ends(made);
        return made;
    }();
    return *pool;
}

SmartEraseJob::SmartEraseJob(SmartEraseInput input_value, std::weak_ptr<SmartEraseJob> before)
    : input(std::move(input_value)), predecessor(std::move(before))
{
    // Starts with the creation, so the time spent waiting in the queue counts as elapsed.
    clock.start();
}

void SmartEraseJob::run()
{
    // A job can be queued twice, and claim() lets one runnable through; the other returns without
    // computing.
    if (!claim())
        return;
    wait_for_predecessors();
    compute();
}

void SmartEraseJob::wait_for_predecessors()
{
    // Walks back through the chain until a job is gone. Claiming comes before waiting, because a
    // predecessor still in the queue might need the very thread that would wait for it. The link
    // is weak, so it keeps no old job alive.
    for (std::shared_ptr<SmartEraseJob> before = predecessor.lock(); before; before = before->predecessor.lock()) {
        if (before->claim()) {
            // Nobody ran it yet and nobody will: it was abandoned for this one.
            before->input = {};
            before->finish(std::nullopt);
            continue;
        }
        before->wait_done();
    }
}

void SmartEraseJob::compute()
{
    std::optional<SmartEraseResult> value;
    if (!cancelled.load()) {
        try {
            // An exception ends as an empty result, so finish() is still reached and nobody waits
            // forever.
            value = compute_smart_erase(input, &cancelled);
        } catch (const std::exception&) {
            value.reset();
        }
    }
    // Lets go of the input image now, as the job itself may be held longer by its listeners.
    input = {};
    finish(std::move(value));
}

void SmartEraseJob::finish(std::optional<SmartEraseResult> value)
{
    {
        // Result and flag change under one lock, so a thread that sees done also sees the result.
        std::lock_guard lock(mutex);
        result = std::move(value);
        done = true;
    }
    finished.notify_all();
}

void SmartEraseJob::wait_done()
{
    std::unique_lock lock(mutex);
    finished.wait(lock, [this] { return done; });
}

bool SmartEraseJob::is_done()
{
    std::lock_guard lock(mutex);
    return done;
}

std::optional<SmartEraseResult> SmartEraseJob::take_result()
{
    std::lock_guard lock(mutex);
    // Returns a copy and leaves the result in the job, because several fills may fetch it.
    return result;
}

SmartEraseFill::SmartEraseFill(InputProvider input_provider, std::function<void()> changed_callback)
    : input_provider_(std::move(input_provider)), changed_callback_(std::move(changed_callback))
{
    debounce_timer_.setSingleShot(true);
    connect(&debounce_timer_, &QTimer::timeout, this, [this] { start_job(); });
    connect(&progress_timer_, &QTimer::timeout, this, [this] {
        // The first shot comes after the delay set in attach_job(); from then on the timer runs at
        // the frame interval.
        progress_timer_.setInterval(kProgressFrameMs);
        if (changed_callback_)
            changed_callback_();
    });
}

SmartEraseFill::~SmartEraseFill()
{
    detach_job();
}

void SmartEraseFill::notify()
{
    if (changed_callback_)
        changed_callback_();
    emit state_changed();
}

void SmartEraseFill::schedule(int delay_ms)
{
    // Stops a pending timer as well, so repeated calls start the wait again and one job follows
    // the last of them. A negative delay starts no timer, and the fill stays idle until it is
    // asked for.
    detach_job();
    result_.reset();
    state_ = FillState::idle;
    if (delay_ms >= 0)
        debounce_timer_.start(delay_ms);
    notify();
}

bool SmartEraseFill::ensure_started()
{
    if (state_ == FillState::idle)
        start_job();
    return state_ == FillState::running;
}

std::optional<qint64> SmartEraseFill::elapsed_ms() const
{
    if (!job_)
        return std::nullopt;
    return job_->clock.elapsed();
}

std::shared_ptr<SmartEraseJob> SmartEraseFill::attach_new_job()
{
    detach_job();
    std::optional<SmartEraseInput> input = input_provider_();
    // Without input the fill stays detached and idle.
    if (!input)
        return nullptr;
    // The previous job goes in as predecessor before last_job_ is replaced.
    auto job = std::make_shared<SmartEraseJob>(std::move(*input), last_job_);
    last_job_ = job;
    attach_job(job, QPointF(0, 0));
    return job;
}

void SmartEraseFill::start_job()
{
    std::shared_ptr<SmartEraseJob> job = attach_new_job();
    if (!job)
        return;
    submit(std::move(job), 0);
    emit state_changed();
}

void SmartEraseFill::attach_job(std::shared_ptr<SmartEraseJob> job, QPointF offset)
{
    job_ = std::move(job);
    offset_ = offset;
    // Adding a listener to a shared job keeps it from being cancelled when another fill leaves.
    job_->listeners.emplace_back(this);
    state_ = FillState::running;
    // The delay counts from the job's creation: a job adopted after 150 ms shows progress 50 ms
    // later, one older than 200 ms at once.
    progress_timer_.start(std::max<qint64>(0, kProgressDelayMs - job_->clock.elapsed()));
}

void SmartEraseFill::detach_job()
{
    debounce_timer_.stop();
    progress_timer_.stop();
    if (job_) {
        // Entries of fills that no longer exist go too, as they would otherwise keep the job from
        // being cancelled.
        std::erase_if(job_->listeners, [this](const QPointer<SmartEraseFill>& fill) { return !fill || fill == this; });
        if (job_->listeners.empty())
            job_->cancelled.store(true);
    }
    job_.reset();
    offset_ = QPointF(0, 0);
    // A finished state survives the detaching; a running one falls back to idle.
    if (state_ == FillState::running)
        state_ = FillState::idle;
}

void SmartEraseFill::deliver_to_listeners(const std::shared_ptr<SmartEraseJob>& job)
{
    // Works on a copy, because deliver() detaches the fill and so changes the job's list during
    // the loop.
    const std::vector<QPointer<SmartEraseFill>> listeners = job->listeners;
    for (const QPointer<SmartEraseFill>& fill : listeners) {
        if (fill)
            fill->deliver(job);
    }
}

void SmartEraseFill::deliver(const std::shared_ptr<SmartEraseJob>& job)
{
    // Drops the result of a job that was replaced, or one that finish_now() has delivered already.
    if (job != job_ || state_ != FillState::running)
        return;
    std::optional<SmartEraseResult> value = job->take_result();
    // Has to come before detach_job(), which sets the offset back to zero.
    if (value)
        value->rect.translate(offset_);
    detach_job();
    result_ = std::move(value);
    state_ = FillState::done;
    notify();
}

// Blocks the calling thread until the result is there. It starts a job if none is attached, and
// returns without a result if the provider has no input.
void SmartEraseFill::finish_now()
{
    if (state_ == FillState::done)
        return;
    if (!job_ && !attach_new_job())
        return;
    const std::shared_ptr<SmartEraseJob> job = job_;
    // Ahead of every queued job: the caller is waiting for this one. A second runnable of a job
    // already queued finds it taken and only posts a notification that is then ignored.
    if (!job->started.load())
        submit(job, 1000);
    job->wait_done();
    deliver(job);
}

void SmartEraseFill::adopt(SmartEraseFill& source, QPointF offset)
{
    detach_job();
    if (source.state_ == FillState::done) {
        std::optional<SmartEraseResult> copy = source.result_;
        // The pixels stay the same and the target rectangle moves by the distance between the two
        // fills.
        if (copy)
            copy->rect.translate(offset);
        detach_job();
        result_ = std::move(copy);
        state_ = FillState::done;
        notify();
        return;
    }
    // Starting the source lets both fills share one job where two would compute the same thing.
    if (source.state_ == FillState::idle)
        source.start_job();
    if (source.state_ == FillState::running) {
        // The offsets add up along a chain of adoptions: a source at (10, 0) and a distance of (5,
        // 5) give (15, 5).
        attach_job(source.job_, source.offset_ + offset);
    } else {
        result_.reset();
        state_ = FillState::idle;
        // The source had no input, so this fill tries its own provider from the event loop.
        debounce_timer_.start(0);
    }
    notify();
}

std::optional<SmartEraseResult> compute_smart_erase(const SmartEraseInput& input, const std::atomic<bool>* cancel)
{
    const QRectF& area = input.scene_rect;
    if (input.image.isNull() || area.width() <= 0 || area.height() <= 0 || input.mask_path.isEmpty())
        return std::nullopt;
    QTransform to_image;
    // QTransform applies the call written last first: a point is moved to the area's origin and
    // then scaled. With an area from x 100, 200 wide, and an image 400 wide, scene x 150 becomes
    // (150 - 100) * 2 = 100.
    to_image.scale(input.image.width() / area.width(), input.image.height() / area.height());
    to_image.translate(-area.x(), -area.y());
    const QPainterPath mapped = to_image.map(input.mask_path);
    // One more pixel on each side takes in the soft edge of the mask; the cut keeps the box inside
    // the image.
    const QRect box = mapped.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(input.image.rect());
    if (box.isEmpty())
        return std::nullopt;

    QImage mask(box.size(), QImage::Format_Grayscale8);
    // Black means keep and white means fill; the memory of a new QImage is undefined until it is
    // cleared.
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.translate(-box.topLeft());
        painter.drawPath(mapped);
    }
    QImage filled = call_smart_erase_engine(input.image, box, mask, cancel);
    if (filled.isNull())
        return std::nullopt;
    // The rectangle returns to scene coordinates from the whole-pixel box, so it can be a little
    // larger than the path.
    return SmartEraseResult{std::move(filled), to_image.inverted().mapRect(QRectF(box))};
}

QImage call_smart_erase_engine(const QImage& source, const QRect& box, const QImage& mask,
                               const std::atomic<bool>* cancel)
{
    // The pointer arithmetic below relies on a box inside the source and a mask of the same size.
    if (source.isNull() || box.isEmpty() || !source.rect().contains(box) || mask.size() != box.size())
        return {};
    QRect crop = box.adjusted(-kCropMargin, -kCropMargin, kCropMargin, kCropMargin).intersected(source.rect());
    // Taken before the crop may be moved to the origin, so it stays the box's place within the
    // crop in both cases.
    const QPoint mask_at = box.topLeft() - crop.topLeft();

    // The engine reads 32-bit pixels in place; any other layout is copied out and converted,
    // and then the copy's own rows are what the engine walks.
    const QImage* pixels = &source;
    QImage converted;
    bool bgra = true;
    switch (source.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        break;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
        bgra = false;
        break;
    default:
        converted = source.copy(crop).convertToFormat(QImage::Format_ARGB32);
        if (converted.isNull())
            return {};
        pixels = &converted;
        // The copy contains just the crop, so its pixels now start at its own corner.
        crop.moveTopLeft(QPoint(0, 0));
        break;
    }

    const QImage gray =
        mask.format() == QImage::Format_Grayscale8 ? mask : mask.convertToFormat(QImage::Format_Grayscale8);
    // QImage pads its rows to multiples of 4 bytes, while the engine gets the mask without a
    // stride. A mask 5 wide has rows of 8 bytes, of which 5 are copied.
    std::vector<uint8_t> tight(static_cast<size_t>(box.width()) * box.height());
    for (int y = 0; y < box.height(); ++y)
        std::copy_n(gray.constScanLine(y), box.width(), tight.data() + static_cast<size_t>(y) * box.width());

    // The result has the channel order of the pixels handed over, so the engine needs one flag for
    // both.
    QImage out(box.size(), bgra ? QImage::Format_ARGB32 : QImage::Format_RGBA8888);
    if (out.isNull())
        return {};
    const auto stride = static_cast<uint64_t>(pixels->bytesPerLine());
    // Points at the crop's first pixel inside the larger image; the stride of the full rows leads
    // from there to the next row.
    const uchar* first = pixels->constScanLine(crop.y()) + static_cast<qsizetype>(crop.x()) * 4;
    // The last row counts up to the crop's right edge, as the memory may end there. A crop of 10
    // by 3 with a stride of 400 gives 2 * 400 + 40 = 840 bytes.
    const uint64_t length = static_cast<uint64_t>(crop.height() - 1) * stride + static_cast<uint64_t>(crop.width()) * 4;
    // The callback takes a plain void pointer; read_cancel_flag() makes it const again and just
    // loads the flag.
    auto* cancel_context = const_cast<std::atomic<bool>*>(cancel);
    const int32_t status =
        smart_erase_fill(first, length, crop.width(), crop.height(), stride, bgra ? 1 : 0, mask_at.x(), mask_at.y(),
                         box.width(), box.height(), tight.data(), cancel ? read_cancel_flag : nullptr, cancel_context,
                         out.bits(), static_cast<uint64_t>(out.sizeInBytes()));
    // A negative status gives a null image, which compute_smart_erase() turns into an empty
    // result.
    if (status < 0)
        return {};
    return out;
}

} // namespace velqa
