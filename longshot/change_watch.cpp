#include "longshot/change_watch.h"

#include "core/logger.h"
#include "platform/integration.h"
#include "platform/screen_grabber.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace velqa {

ScreenRegion::ScreenRegion(const QRect& rect)
    : snapshot_(platform::integration().screen_grabber()->open_region(rect, platform::ScreenRead::shared_memory))
{
    for (auto& buffer : buffers_)
        buffer.resize(snapshot_->size());
}

ScreenRegion::~ScreenRegion() = default;

bool ScreenRegion::has_changed()
{
    const int other = 1 - current_;
    if (!snapshot_->grab_into(buffers_[other]))
        return false;
    current_ = other;
    if (!primed_) {
        primed_ = true;
        return false;
    }
    return std::memcmp(buffers_[0].data(), buffers_[1].data(), buffers_[0].size()) != 0;
}

ChangeWatch::ChangeWatch(const QRect& rect, ChangeRegionFactory factory, QObject* parent)
    : QObject(parent), rect_(rect), factory_(std::move(factory))
{
    if (!factory_)
        factory_ = [](const QRect& r) -> std::unique_ptr<ChangeRegion> { return std::make_unique<ScreenRegion>(r); };
}

ChangeWatch::~ChangeWatch()
{
    stop();
}

void ChangeWatch::start()
{
    if (thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_requested_ = false;
    }
    thread_ = std::thread([this] { run(); });
}

void ChangeWatch::stop()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_requested_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ChangeWatch::run()
{
    try {
        const std::unique_ptr<ChangeRegion> region = factory_(rect_);
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPollMs);
                if (wake_.wait_until(lock, deadline, [&] { return stop_requested_; }))
                    return;
            }
            // Sent to the watch's own thread: a receiver connected directly is never called from
            // this one. The watch outlives the post, as its destructor joins this thread first.
            if (region->has_changed())
                QMetaObject::invokeMethod(
                    this, [this] { emit changed(); }, Qt::QueuedConnection);
        }
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("ChangeWatch"), true);
    }
}

} // namespace velqa
