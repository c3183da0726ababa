#include "app/instance_channel.h"

#include "core/logger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace velqa {

namespace {

constexpr int ONE_SHOT_SEND_TIMEOUT_MS = 1000;

bool is_capture_or_clipboard(const InstanceRequest& request)
{
    return request.kind() != 0;
}

} // namespace

QString instance_key()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower();
}

QString one_shot_instance_key(const QString& key)
{
    return key + QStringLiteral("#once");
}

InstanceLock::InstanceLock(QString key) : key_(std::move(key)), mutex_(QStringLiteral("velqa.primary.") + key_) {}

bool InstanceLock::try_acquire(int timeout_ms)
{
    return mutex_.try_lock(timeout_ms);
}

void InstanceLock::release()
{
    mutex_.unlock();
}

void InstanceInbox::open(const QString& title)
{
    close();
    endpoint_ = std::make_unique<platform::InstanceEndpoint>();
    endpoint_->on_message = [this](const QByteArray& bytes) { return receive(bytes); };
    QString error;
    if (!endpoint_->open(title, &error)) {
        // Later starts then cannot reach this one: they wait for it until their time-out.
        log_warning({"无法打开实例收件箱: {error}", {{"error", error}}}, QStringLiteral("SingleInstance"));
        endpoint_.reset();
    }
}

void InstanceInbox::close()
{
    endpoint_.reset();
    pending_.clear();
    recent_ids_.clear();
    handler_ = nullptr;
}

void InstanceInbox::set_handler(Handler handler)
{
    handler_ = std::move(handler);
    std::vector<InstanceRequest> waiting = std::move(pending_);
    pending_.clear();
    if (!handler_)
        return;
    for (const InstanceRequest& request : waiting)
        handler_(request);
}

bool InstanceInbox::remember_id(const QString& id)
{
    if (std::find(recent_ids_.begin(), recent_ids_.end(), id) != recent_ids_.end())
        return false;
    recent_ids_.push_back(id);
    if (recent_ids_.size() > RECENT_ID_LIMIT)
        recent_ids_.pop_front();
    return true;
}

bool InstanceInbox::receive(const QByteArray& bytes)
{
    if (bytes.size() > platform::MAX_INSTANCE_MESSAGE_BYTES)
        return false;
    auto request = instance_request_from_json(bytes);
    if (!request)
        return false;
    if (!remember_id(request->id))
        return true;
    if (handler_) {
        handler_(*request);
        return true;
    }
    // At most one capture or pin-clipboard request waits, the newest; pin files accumulate.
    if (is_capture_or_clipboard(*request))
        std::erase_if(pending_, is_capture_or_clipboard);
    pending_.push_back(std::move(*request));
    return true;
}

ForwardOptions pin_forward_options(std::function<bool()> fallback)
{
    return ForwardOptions{10000, 3000, 50, std::move(fallback)};
}

SendResult send_instance_request(const QString& title, const InstanceRequest& request, int timeout_ms)
{
    switch (platform::send_instance_message(title, instance_request_to_json(request), timeout_ms)) {
    case platform::SendStatus::no_endpoint:
        return SendResult::no_window;
    case platform::SendStatus::accepted:
        return SendResult::accepted;
    case platform::SendStatus::failed:
    case platform::SendStatus::refused:
        break;
    }
    return SendResult::refused;
}

ForwardOutcome forward_or_acquire(InstanceLock& lock, const InstanceRequest& request, const ForwardOptions& options,
                                  const QString& key)
{
    QElapsedTimer clock;
    clock.start();
    bool fallback_used = false;
    while (clock.elapsed() < qint64(options.deadline_ms)) {
        if (send_instance_request(key, request, options.send_timeout_ms) == SendResult::accepted)
            return ForwardOutcome::delivered;
        if (lock.try_acquire(0)) {
            if (!options.fallback || fallback_used)
                return ForwardOutcome::acquired;
            lock.release();
            fallback_used = true;
            if (options.fallback())
                continue;
            if (lock.try_acquire(0))
                return ForwardOutcome::acquired;
        }
        QThread::msleep(options.poll_ms);
    }
    return ForwardOutcome::timed_out;
}

bool forward_to_running_instance(InstanceLock& lock, const InstanceRequest& request, const QString& key)
{
    const ForwardOptions options;
    const bool held_before = lock.owned();
    bool delivered = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(options.deadline_ms)) {
        if (send_instance_request(key, request, options.send_timeout_ms) == SendResult::accepted) {
            delivered = true;
            break;
        }
        if (lock.try_acquire(0))
            break; // no resident instance
        QThread::msleep(options.poll_ms);
    }
    if (!delivered)
        delivered = send_instance_request(one_shot_instance_key(key), request, ONE_SHOT_SEND_TIMEOUT_MS) ==
                    SendResult::accepted;
    if (!held_before)
        lock.release();
    return delivered;
}

} // namespace velqa
