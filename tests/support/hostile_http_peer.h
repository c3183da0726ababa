#pragma once
// A plain-HTTP peer on 127.0.0.1 that misbehaves on purpose, for the tests of every caller of the
// HTTP client. It serves one connection at a time on its own thread; the request path picks the
// behaviour:
//   /endless…   a 200 reply without a length whose body never ends (64 KiB blocks, as fast as
//               the client takes them)
//   /drip…      a 200 reply announcing 1 MB that sends one byte every drip_ms
//   /redirect…  a 302 to the redirect target (say a plain http address on another host)
//   /silent…    nothing for silence_ms after the request, then the plain reply (a server that
//               works a while on its answer)
//   anything else  a 200 reply with the reply body ("{}" unless set)
// Every request line and its headers are recorded, so a test can see what reached the peer.
#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QTcpSocket;

namespace velqa::test {

struct PeerRequest {
    QByteArray line; // "GET /x HTTP/1.1"
    QList<QByteArray> headers;
};

class HostileHttpPeer {
  public:
    explicit HostileHttpPeer(int drip_ms = 500);
    ~HostileHttpPeer();
    HostileHttpPeer(const HostileHttpPeer&) = delete;
    HostileHttpPeer& operator=(const HostileHttpPeer&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    QString base() const;
    QList<PeerRequest> requests() const;
    void set_redirect_target(const QString& url);
    void set_silence_ms(int silence_ms);
    void set_reply_body(const QByteArray& body);
    // The most body bytes one reply has sent so far.
    qint64 most_sent() const { return most_sent_; }

  private:
    void answer(QTcpSocket& socket);
    void note_sent(qint64 sent);

    int drip_ms_;
    std::atomic<int> port_{0};
    std::atomic<bool> stop_{false};
    std::atomic<qint64> most_sent_{0};
    mutable std::mutex mutex_;
    QList<PeerRequest> requests_;
    QString redirect_target_;
    int silence_ms_ = 3000;
    QByteArray reply_body_ = "{}";
    std::thread thread_;
};

// Runs call on a thread of its own under a cancel event and waits at most limit_ms for it; true
// when it returned in time. A call that overruns is cancelled and awaited, so that a client without
// its limits fails the test instead of hanging it.
bool finishes_within(int limit_ms, const std::function<void()>& call);

} // namespace velqa::test
