#pragma once
// The single-instance channel between starts of the program by the same user: a lock that the
// system releases when its holder dies, a receiving endpoint named by a title, and a blocking
// send that waits for the receiver's verdict. The retries, time-outs and queueing are the
// caller's; this layer carries one message and reports what happened.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velqa::platform {

class InstancePeer;

// The largest payload either side accepts.
inline constexpr qsizetype MAX_INSTANCE_MESSAGE_BYTES = 4194304;
// What one endpoint holds at most, whatever its peers do: the connections it serves at once
// (others get reply 0 at once) and the bytes buffered across them (room for two messages of
// the largest size; a peer whose message would pass it gets reply 0).
inline constexpr int MAX_INSTANCE_PEERS = 16;
inline constexpr qsizetype MAX_INSTANCE_BUFFERED_BYTES = 2 * (MAX_INSTANCE_MESSAGE_BYTES + 8);
// The largest outcome a receiver sends a peer that waits for one, and the peers that may wait at
// once (beyond them a message is accepted without an outcome).
inline constexpr qsizetype MAX_INSTANCE_OUTCOME_BYTES = 65536;
inline constexpr int MAX_INSTANCE_AWAITING_PEERS = 64;

// While a kept peer waits, the receiver sends it one zero byte at least this often, so that a
// receiver that hangs is told from a job that takes long; a sender that hears nothing for the
// silence limit gives up.
inline constexpr int INSTANCE_OUTCOME_HEARTBEAT_MS = 2000;
inline constexpr int INSTANCE_OUTCOME_SILENCE_MS = 20000;

struct OutcomeLink;

// A peer kept after its verdict for the outcome of what it asked (the reply then is 2, "accepted,
// the outcome follows"). send() writes it once, framed as a message is ("VQPO", length, bytes),
// and closes; going without it closes the connection, which the peer reads as no outcome. An
// outcome sent before the verdict waits for it. Any thread.
class InstanceOutcome {
  public:
    explicit InstanceOutcome(std::shared_ptr<OutcomeLink> link);
    ~InstanceOutcome();
    InstanceOutcome(const InstanceOutcome&) = delete;
    InstanceOutcome& operator=(const InstanceOutcome&) = delete;
    void send(const QByteArray& outcome);

  private:
    std::shared_ptr<OutcomeLink> link_;
};

// A per-user named lock (Linux: flock on a file in the runtime folder). Owned by one thread.
class InstanceMutex {
  public:
    explicit InstanceMutex(QString name);
    ~InstanceMutex();
    InstanceMutex(const InstanceMutex&) = delete;
    InstanceMutex& operator=(const InstanceMutex&) = delete;

    // Waits up to timeout_ms (0: test once). False also when the lock cannot be opened;
    // a later call tries again.
    bool try_lock(int timeout_ms);
    // Opens the lock's file without taking it; false (error says why, naming the file or its
    // folder) when it cannot be opened: no private runtime folder, or a link in its place.
    bool prepare(QString* error = nullptr);
    void unlock();
    bool owned() const { return owned_; }

  private:
    QString name_;
    int fd_ = -1;
    bool owned_ = false;
};

// The receiving end of one title. Lives on the GUI thread; on_message runs there.
class InstanceEndpoint : public QObject {
  public:
    explicit InstanceEndpoint(QObject* parent = nullptr);
    ~InstanceEndpoint() override;

    // False when another live process serves the title or the socket cannot be made.
    bool open(const QString& title, QString* error = nullptr);
    void close();
    bool is_open() const;

    // One complete message of a peer of the allowed user; true accepts (reply 1).
    std::function<bool(const QByteArray& payload)> on_message;

    // Inside on_message only: keeps the peer being served for an outcome; null when it cannot wait
    // (outside on_message, or too many peers wait already). The message's verdict still decides:
    // a refused one closes the kept connection at once. The endpoint keeps the waiting peers'
    // heartbeat while it is open.
    std::unique_ptr<InstanceOutcome> keep_peer_for_outcome();

    // Peers of any other user are refused with reply 0. The current user by default.
    void set_allowed_uid(unsigned uid);

    // The peers served now and the bytes their unfinished messages hold.
    int peer_count() const;
    qsizetype buffered_bytes() const;

  private:
    void accept_peers();
    void serve(int fd);
    void read_from(InstancePeer& peer);
    // verdict: the reply to send; none drops the peer without one.
    void finish(InstancePeer& peer, std::optional<char> verdict);
    void wait_with(const std::shared_ptr<OutcomeLink>& link);
    void beat();

    struct State;
    std::unique_ptr<State> state_;
};

enum class SendStatus {
    no_endpoint, // nobody serves the title
    failed,      // the connection, the write or the wait for the reply failed or timed out
    refused,     // the receiver replied 0
    accepted,    // the receiver replied 1
    answered,    // the receiver replied 2 and kept the sender for the outcome (see send_instance_message)
};

// Where the endpoint of title listens, as this process reaches it (for tests that speak the wire
// format themselves). On Linux a path too long for a socket address goes through this process's
// handle on the runtime folder.
QString instance_endpoint_path(const QString& title);

// Sends one payload to the endpoint of title and waits at most timeout_ms for the reply. With
// outcome, a receiver that keeps the connection (reply 2, answered) is waited for as long as its
// work takes and its heartbeat goes on, until it sends the outcome, closes or falls silent for
// INSTANCE_OUTCOME_SILENCE_MS: outcome then holds the bytes, or stays empty.
SendStatus send_instance_message(const QString& title, const QByteArray& payload, int timeout_ms,
                                 std::optional<QByteArray>* outcome = nullptr);

} // namespace velqa::platform
