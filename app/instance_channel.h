#pragma once
// The single-instance channel of the application role: the names that tie the starts of one
// executable together, the lock of the resident instance, the inbox that receives forwarded
// start requests, and the sending side with its retries.

#include "app/instance_request.h"
#include "platform/base/single_instance.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace velqa {

struct ProcessControl;

// The lower-cased file name of the running executable; two copies with the same name share it.
QString instance_key();
// The title of a one-shot capture process: the key followed by "#once".
QString one_shot_instance_key(const QString& key);

// The end a start that handed its request over waits for: the exit code and the one line of the
// job, as a one-shot start of the same request would have ended. Sent when the last holder lets
// it go (see core/job_holds.h); the first failure told is the one sent. Any thread.
class RequestOutcome {
  public:
    explicit RequestOutcome(std::unique_ptr<platform::InstanceOutcome> channel);
    ~RequestOutcome();
    RequestOutcome(const RequestOutcome&) = delete;
    RequestOutcome& operator=(const RequestOutcome&) = delete;

    void fail(const QString& message, int exit_code);
    // The job began: from now on the outcome is its end. One that never began (its process ended
    // first) answers that it was not taken, so that the start that sent it carries it out itself.
    void mark_started() { started_ = true; }
    bool started() const { return started_; }
    // Answers at once that the request was not taken; nothing is sent later.
    void decline();
    // Sends the outcome as it stands (declined when the job never began); nothing is sent later.
    // For the process's end, when no hold of the job is left to wait for.
    void answer_now();

  private:
    std::unique_ptr<platform::InstanceOutcome> channel_;
    bool started_ = false;
    int exit_code_ = 0;
    QString message_;
};

// What a forwarded start ends with: the job's exit code and its message (empty on success); taken
// false when the instance ended before it began the job.
struct ForwardedOutcome {
    int exit_code = 0;
    QString message;
    bool taken = true;
};

// The outcome's bytes on the channel, and back; a reply that is no outcome reads as a failure.
QByteArray outcome_to_json(const ForwardedOutcome& outcome);
ForwardedOutcome outcome_from_json(const std::optional<QByteArray>& bytes);

// The lock of the resident instance, "velqa.primary." + key. Start-up thread only.
class InstanceLock {
  public:
    explicit InstanceLock(QString key);

    bool try_acquire(int timeout_ms);
    // False, with the reason, when the lock cannot be used at all (see InstanceMutex::prepare).
    bool prepare(QString* error) { return mutex_.prepare(error); }
    void release();
    bool owned() const { return mutex_.owned(); }
    const QString& key() const { return key_; }

    // Becomes the resident instance: ends a verified older one (see instance_record.h). False
    // when the lock stays with another process: this one must then not run resident.
    bool take_over(const ProcessControl& control);

  private:
    QString key_;
    platform::InstanceMutex mutex_;
};

// The receiving side. GUI thread: the endpoint, receive and the handler run there only.
class InstanceInbox {
  public:
    using Handler = std::function<void(const InstanceRequest&)>;

    static constexpr std::size_t RECENT_ID_LIMIT = 64;

    void open(const QString& title);
    // Takes no further request; one that came but was not begun yet is declined (see
    // RequestOutcome::decline), one begun is answered as it stands.
    void close();
    bool has_endpoint() const { return endpoint_ && endpoint_->is_open(); }

    // Hands over what waited and takes every later request at once.
    void set_handler(Handler handler);

    // One message's bytes as they arrived; true is the reply "accepted" (duplicates too).
    bool receive(const QByteArray& bytes);

    const std::vector<InstanceRequest>& pending() const { return pending_; }

    // For tests that play a peer of another user.
    platform::InstanceEndpoint* endpoint() { return endpoint_.get(); }

  private:
    bool remember_id(const QString& id); // false for a duplicate
    void hand_over(const InstanceRequest& request);

    std::unique_ptr<platform::InstanceEndpoint> endpoint_;
    Handler handler_;
    std::vector<InstanceRequest> pending_;
    // The outcomes of the requests handed to the handler, declined at the close unless begun.
    std::vector<std::weak_ptr<RequestOutcome>> handed_over_;
    std::deque<QString> recent_ids_;
};

struct ForwardOptions {
    unsigned deadline_ms = 3000;
    int send_timeout_ms = 1000;
    int poll_ms = 50;
    std::function<bool()> fallback;
};

// What a pin start uses: ten seconds in all, three per send.
ForwardOptions pin_forward_options(std::function<bool()> fallback = {});

enum class SendResult { no_window = 0, refused = 1, accepted = 2 };
enum class ForwardOutcome { delivered = 0, acquired = 1, timed_out = 2 };

// outcome: when given, the request asks to wait for the job's end, whose outcome it then holds.
SendResult send_instance_request(const QString& title, const InstanceRequest& request, int timeout_ms,
                                 ForwardedOutcome* outcome = nullptr);

// Capture and pin clipboard: the outcome of the job once the instance that took it has carried it
// out, or nothing when none took it; never keeps the lock.
std::optional<ForwardedOutcome> forward_to_running_instance(InstanceLock& lock, const InstanceRequest& request,
                                                            const QString& key);

// Pins: delivered, or this process owns the lock, or nobody answered in time.
ForwardOutcome forward_or_acquire(InstanceLock& lock, const InstanceRequest& request, const ForwardOptions& options,
                                  const QString& key);

} // namespace velqa
