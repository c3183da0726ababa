/*
 * Carries a start request from one process to another and brings the job's end back. The sending
 * functions try the running instance first and use the lock to find out whether there is one,
 * repeating until a deadline. In the receiver, InstanceInbox parses the bytes, drops repeated ids,
 * and hands the request to its handler or keeps it until one is set. A request that awaits its end
 * carries a RequestOutcome, whose release sends the answer as JSON. Open the inbox before setting
 * the handler, because opening clears the earlier state.
 */
#include "app/instance_channel.h"

#include "core/logger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>

namespace velqa {

namespace {

constexpr int ONE_SHOT_SEND_TIMEOUT_MS = 1000;
// The exit code of a forwarded job that ended without its outcome (as a failed one-shot's).
constexpr int FORWARDED_FAILED_EXIT_CODE = 1;

// Kind 0 is the pin-files request, the one that may accumulate while no handler is set.
bool is_capture_or_clipboard(const InstanceRequest& request)
{
    return request.kind() != 0;
}

} // namespace

RequestOutcome::RequestOutcome(std::unique_ptr<platform::InstanceOutcome> channel) : channel_(std::move(channel)) {}

// Letting go of the last shared holder sends the answer, so a job needs no explicit call at its
// end.
RequestOutcome::~RequestOutcome()
{
    answer_now();
}

// Resetting the channel after the send limits a request to one answer; later calls find it empty
// and return. A job that was started and told no failure sends code 0 with an empty message.
void RequestOutcome::answer_now()
{
    if (!channel_)
        return;
    if (!started_) {
        decline();
        return;
    }
    channel_->send(outcome_to_json({exit_code_, message_}));
    channel_.reset();
}

void RequestOutcome::decline()
{
    if (!channel_)
        return;
    channel_->send(outcome_to_json({0, {}, false}));
    channel_.reset();
}

void RequestOutcome::fail(const QString& message, int exit_code)
{
    // A stored non-zero code is what closes the outcome to later calls. After fail("x", 2), a
    // fail("y", 1) changes nothing, while a call with code 0 would leave it open.
    if (exit_code_ != 0)
        return;
    exit_code_ = exit_code;
    message_ = message;
}

QByteArray outcome_to_json(const ForwardedOutcome& outcome)
{
    QJsonObject object;
    // Written just for a declined request; the reader takes a missing "taken" as true.
    if (!outcome.taken)
        object.insert("taken", false);
    object.insert("code", outcome.exit_code);
    // Bounded by what the channel carries: the line a failure tells is short, a long one is cut.
    object.insert("message", outcome.message.left(4096));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A missing or malformed answer becomes a failure with taken left true. The sender then reports
// the failure and does not run a job again that may already have begun.
ForwardedOutcome outcome_from_json(const std::optional<QByteArray>& bytes)
{
    const ForwardedOutcome lost{FORWARDED_FAILED_EXIT_CODE,
                                QStringLiteral("the running instance ended the request without finishing it")};
    if (!bytes)
        return lost;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    const QJsonObject object = document.object();
    const QJsonValue code = object.value("code");
    const QJsonValue message = object.value("message");
    // Accepts whole codes from 0 to 255. A code of 3.5 fails the comparison with its integer form,
    // and 256 fails the range.
    if (!document.isObject() || !code.isDouble() || !message.isString() || code.toDouble() != double(code.toInt()) ||
        code.toInt() < 0 || code.toInt() > 255)
        return lost;
    return {code.toInt(), message.toString(), object.value("taken").toBool(true)};
}

QString instance_key()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower();
}

QString one_shot_instance_key(const QString& key)
{
    return key + QStringLiteral("#once");
}

// The mutex name is built from key_, as the parameter has been moved from. This relies on key_
// being declared before mutex_.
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
    // Also clears the handler, the waiting requests and the remembered ids, so set_handler() has
    // to come after open().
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
    // The endpoint goes first, so that nothing new arrives while the waiting requests are declined
    // and the handed-over ones answered.
    endpoint_.reset();
    for (const InstanceRequest& waiting : pending_)
        if (waiting.outcome)
            waiting.outcome->decline();
    for (const std::weak_ptr<RequestOutcome>& handed : handed_over_)
        if (const std::shared_ptr<RequestOutcome> outcome = handed.lock())
            outcome->answer_now();
    handed_over_.clear();
    pending_.clear();
    recent_ids_.clear();
    handler_ = nullptr;
}

void InstanceInbox::set_handler(Handler handler)
{
    handler_ = std::move(handler);
    // The waiting list is moved out before the loop, so a handler that leads back into this inbox
    // cannot disturb the iteration. An empty handler discards what waited.
    std::vector<InstanceRequest> waiting = std::move(pending_);
    pending_.clear();
    if (!handler_)
        return;
    for (const InstanceRequest& request : waiting)
        hand_over(request);
}

void InstanceInbox::hand_over(const InstanceRequest& request)
{
    if (request.outcome) {
        // Held weakly, because a strong reference here would keep the outcome alive and hold back
        // the answer sent on its last release. Expired entries are swept at each new hand-over.
        std::erase_if(handed_over_, [](const std::weak_ptr<RequestOutcome>& handed) { return handed.expired(); });
        handed_over_.push_back(request.outcome);
    }
    handler_(request);
}

bool InstanceInbox::remember_id(const QString& id)
{
    if (std::find(recent_ids_.begin(), recent_ids_.end(), id) != recent_ids_.end())
        return false;
    recent_ids_.push_back(id);
    // The window holds 64 ids: the 65th pushes out the oldest, which would then count as new
    // again.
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
    // A repeat is reported as accepted, so a sender that missed the first reply stops retrying and
    // the job does not run twice.
    if (!remember_id(request->id))
        return true;
    // If the peer cannot be kept, the request goes on without an outcome. The endpoint is checked
    // because receive() can also be called with none open.
    if (request->awaits_outcome && endpoint_)
        if (std::unique_ptr<platform::InstanceOutcome> channel = endpoint_->keep_peer_for_outcome())
            request->outcome = std::make_shared<RequestOutcome>(std::move(channel));
    if (handler_) {
        hand_over(*request);
        return true;
    }
    // At most one capture or pin-clipboard request waits, the newest; pin files accumulate.
    if (is_capture_or_clipboard(*request))
        std::erase_if(pending_, [](const InstanceRequest& waiting) {
            if (!is_capture_or_clipboard(waiting))
                return false;
            if (waiting.outcome)
                waiting.outcome->fail(QStringLiteral("a later request took the place of this one; nothing was done"),
                                      FORWARDED_FAILED_EXIT_CODE);
            return true;
        });
    pending_.push_back(std::move(*request));
    return true;
}

ForwardOptions pin_forward_options(std::function<bool()> fallback)
{
    return ForwardOptions{10000, 3000, 50, std::move(fallback)};
}

SendResult send_instance_request(const QString& title, const InstanceRequest& request, int timeout_ms,
                                 ForwardedOutcome* outcome)
{
    // Copied so that the wish for an outcome can be set without touching the caller's request.
    InstanceRequest sent = request;
    sent.awaits_outcome = outcome != nullptr;
    std::optional<QByteArray> answer;
    switch (platform::send_instance_message(title, instance_request_to_json(sent), timeout_ms,
                                            outcome ? &answer : nullptr)) {
    case platform::SendStatus::no_endpoint:
        return SendResult::no_window;
    case platform::SendStatus::answered:
        if (outcome)
            *outcome = outcome_from_json(answer);
        return SendResult::accepted;
    case platform::SendStatus::accepted:
        // An instance that cannot keep this start waiting took the request all the same.
        if (outcome)
            *outcome = ForwardedOutcome{};
        return SendResult::accepted;
    case platform::SendStatus::failed:
    case platform::SendStatus::refused:
        break;
    }
    return SendResult::refused;
}

// Sends first and tries the lock second, so a reachable instance wins over becoming one. The
// deadline is checked between rounds: with 3000 ms in all and 1000 ms per send, a send begun at
// 2900 ms may run past it.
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
            // Released so that another process can take the lock while the fallback runs. If the
            // fallback returns true, the request is sent again at once; if false, the lock is
            // tried once more. It runs at most once, so a later acquisition is final.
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

std::optional<ForwardedOutcome> forward_to_running_instance(InstanceLock& lock, const InstanceRequest& request,
                                                            const QString& key)
{
    const ForwardOptions options;
    const bool held_before = lock.owned();
    ForwardedOutcome outcome;
    bool delivered = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(options.deadline_ms)) {
        if (send_instance_request(key, request, options.send_timeout_ms, &outcome) == SendResult::accepted) {
            delivered = true;
            break;
        }
        // Getting the lock shows that no resident instance holds it, so waiting longer is
        // pointless.
        if (lock.try_acquire(0))
            break; // no resident instance
        QThread::msleep(options.poll_ms);
    }
    // Reached with the lock obtained or the deadline passed; a one-shot process under its own
    // title gets a single try.
    if (!delivered)
        delivered = send_instance_request(one_shot_instance_key(key), request, ONE_SHOT_SEND_TIMEOUT_MS, &outcome) ==
                    SendResult::accepted;
    // The lock served as a probe here, so one taken above is given back, while one the caller
    // already held stays.
    if (!held_before)
        lock.release();
    // An instance that ended before it began the job leaves it to this start.
    if (!delivered || !outcome.taken)
        return std::nullopt;
    return outcome;
}

} // namespace velqa
