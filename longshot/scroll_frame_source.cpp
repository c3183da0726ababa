#include "longshot/scroll_frame_source.h"

#include "core/logger.h"
#include "longshot/auto_scroller.h"
#include "longshot/change_watch.h"
#include "longshot/incremental_stitcher.h"
#include "longshot/scroll_capture_context.h"
#include "platform/integration.h"
#include "platform/screen_grabber.h"

#include <QImage>
#include <QWidget>

#include <cstring>

namespace velqa {

namespace {

constexpr int kSettleMs = 40;
constexpr int kSettleGrabs = 6;

// Frames whose rows carry nothing along the scroll axis never settle the page by themselves.
bool featureless(const CapturedFrame& frame, bool horizontal)
{
    const qsizetype stride = qsizetype(frame.width) * 4;
    const char* rows = frame.pixels.constData();
    for (int y = 0; y < frame.height; ++y) {
        const char* row = rows + y * stride;
        if (!horizontal && std::memcmp(row, rows, static_cast<std::size_t>(stride)) != 0)
            return false;
        if (horizontal)
            for (int x = 1; x < frame.width; ++x)
                if (std::memcmp(row + x * 4, row, 4) != 0)
                    return false;
    }
    return true;
}

} // namespace

ScrollFrameSource::ScrollFrameSource(ScrollContext& context)
    : context_(context), grabber_(platform::integration().screen_grabber())
{
    renew_watch();
    settle_timer_.setSingleShot(true);
    QObject::connect(&settle_timer_, &QTimer::timeout, &context_.window, [this] { on_settle_tick(); });
}

ScrollFrameSource::~ScrollFrameSource() = default;

void ScrollFrameSource::renew_watch()
{
    delete watch_;
    watch_ = new ChangeWatch(context_.capture_rect, {}, &context_.window);
    QObject::connect(
        watch_, &ChangeWatch::changed, &context_.window, [this] { on_region_changed(); }, Qt::QueuedConnection);
}

void ScrollFrameSource::start_watch()
{
    if (watch_ != nullptr)
        watch_->start();
}

void ScrollFrameSource::stop_watch()
{
    if (watch_ != nullptr)
        watch_->stop();
}

std::optional<CapturedFrame> ScrollFrameSource::grab(const QRect& rect)
{
    try {
        grabber_->flush_before_grab();
        QImage image = grabber_->grab(rect);
        if (image.isNull()) {
            log_info(LogMessage("[ERROR] 截图失败"), kScrollLogTag);
            return std::nullopt;
        }
        if (image.format() != QImage::Format_RGB32)
            image = image.convertToFormat(QImage::Format_RGB32);
        CapturedFrame frame;
        frame.width = image.width();
        frame.height = image.height();
        const qsizetype stride = qsizetype(frame.width) * 4;
        frame.pixels.resize(stride * frame.height);
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(frame.pixels.data() + y * stride, image.constScanLine(y), static_cast<std::size_t>(stride));
        return frame;
    } catch (const std::exception& e) {
        log_info(LogMessage("[ERROR] 截图时出错: {e}", {{"e", QString::fromUtf8(e.what())}}), kScrollLogTag);
        return std::nullopt;
    }
}

StitchFrame ScrollFrameSource::stitch_frame(const CapturedFrame& frame, const QRect& grabbed) const
{
    StitchFrame stitch;
    stitch.pixels = frame.pixels;
    stitch.width = frame.width;
    stitch.height = frame.height;
    stitch.id = context_.frame_count;
    stitch.direction = context_.direction;
    const QRect& base = context_.base_rect;
    const bool horizontal = context_.horizontal();
    stitch.top_margin = horizontal ? base.left() - grabbed.left() : base.top() - grabbed.top();
    stitch.bottom_margin = horizontal ? grabbed.right() - base.right() : grabbed.bottom() - base.bottom();
    stitch.revision = context_.revision;
    return stitch;
}

int ScrollFrameSource::submit(const CapturedFrame& frame)
{
    ++context_.frame_count;
    context_.stitcher->submit(stitch_frame(frame, context_.capture_rect));
    return context_.frame_count;
}

std::optional<int> ScrollFrameSource::capture_now()
{
    if (context_.stitcher == nullptr || context_.busy())
        return std::nullopt;
    const std::optional<CapturedFrame> frame = grab(context_.capture_rect);
    if (!frame)
        return std::nullopt;
    return submit(*frame);
}

void ScrollFrameSource::take_first_frame()
{
    log_debug(LogMessage("🎬 截取初始截图（第1张）..."), kScrollLogTag);
    capture_now();
    log_debug(LogMessage("   初始截图完成，当前共 {count} 张", {{"count", context_.frame_count}}), kScrollLogTag);
    start_watch();
}

void ScrollFrameSource::on_region_changed()
{
    if (context_.stitcher == nullptr || context_.scroller->is_running() || context_.busy())
        return;
    capture_now();
}

void ScrollFrameSource::request_capture(CaptureDone done)
{
    requests_.push_back(std::move(done));
    if (settle_timer_.isActive())
        return;
    settle_previous_ = grab(context_.capture_rect);
    if (!settle_previous_) {
        answer_requests(std::nullopt);
        return;
    }
    settle_grabs_ = 1;
    settle_timer_.start(kSettleMs);
}

void ScrollFrameSource::on_settle_tick()
{
    const std::optional<CapturedFrame> frame = grab(context_.capture_rect);
    ++settle_grabs_;
    if (!frame) {
        settle_previous_.reset();
        answer_requests(std::nullopt);
        return;
    }
    const bool same = settle_previous_ && settle_previous_->pixels == frame->pixels;
    const bool settled = same && !featureless(*frame, context_.horizontal());
    if (!settled && settle_grabs_ < kSettleGrabs) {
        settle_previous_ = frame;
        settle_timer_.start(kSettleMs);
        return;
    }
    settle_previous_.reset();
    answer_requests(context_.stitcher ? std::optional<int>(submit(*frame)) : std::nullopt);
}

void ScrollFrameSource::answer_requests(std::optional<int> id)
{
    std::vector<CaptureDone> waiting;
    waiting.swap(requests_);
    for (auto& done : waiting)
        done(id);
}

void ScrollFrameSource::take_final_frame()
{
    if (!settle_timer_.isActive()) {
        capture_now();
        return;
    }
    settle_timer_.stop();
    settle_previous_.reset();
    answer_requests(capture_now());
}

void ScrollFrameSource::drop_requests()
{
    settle_timer_.stop();
    settle_previous_.reset();
    answer_requests(std::nullopt);
}

void ScrollFrameSource::stop()
{
    settle_timer_.stop();
    requests_.clear();
}

} // namespace velqa
