/*
 * Runs a small blocking HTTP server on a worker thread, so tests can drive a client against
 * replies that stall, trickle, redirect or never end. The constructor returns once the listening
 * port is known. From then on each connection is read, recorded and answered to its end before the
 * next is taken. The test's thread and the worker share the reply settings and the recorded
 * requests under one mutex, and the port, stop flag and byte count as atomics. finishes_within
 * stands apart from the peer and puts the time limit on the client call under test.
 */
#include "tests/support/hostile_http_peer.h"

#include "http/cancel_event.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <memory>

namespace velqa::test {

namespace {

// The longest a socket wait built on it lasts before the loops look at stop_ again, so it also
// bounds how quickly they notice the end of a test.
constexpr int kLookMs = 50;
constexpr qint64 kBlock = 64 * 1024;

bool connected(const QTcpSocket& socket)
{
    return socket.state() == QAbstractSocket::ConnectedState;
}

// The request head and its body (by Content-Length), or nothing when the client gave up.
std::optional<PeerRequest> read_request(QTcpSocket& socket, const std::atomic<bool>& stop)
{
    // end stays the offset of the blank line: with it at 100 and 110 bytes read, the body starts
    // at 104 and 6 bytes of it are already here. A head still unfinished past 1 MiB is given up.
    QByteArray data;
    qsizetype end = -1;
    while ((end = data.indexOf("\r\n\r\n")) < 0) {
        if (stop || !connected(socket) || data.size() > 1 << 20)
            return std::nullopt;
        socket.waitForReadyRead(kLookMs);
        data += socket.readAll();
    }
    PeerRequest request;
    const QList<QByteArray> lines = data.left(end).split('\n');
    request.line = lines.value(0).trimmed();
    qint64 length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray header = lines[i].trimmed();
        request.headers << header;
        if (header.toLower().startsWith("content-length:"))
            length = header.mid(15).trimmed().toLongLong();
    }
    // The body is only counted and dropped. Reading it to its end lets the client finish sending
    // before the reply starts; a body cut short still yields the request.
    qint64 have = data.size() - end - 4;
    while (have < length && !stop && connected(socket)) {
        socket.waitForReadyRead(kLookMs);
        have += socket.readAll().size();
    }
    return request;
}

// Each field must bring its own "\r\n", since the Connection line follows directly.
void send_head(QTcpSocket& socket, const QByteArray& status, const QByteArray& fields)
{
    socket.write("HTTP/1.1 " + status + "\r\n" + fields + "Connection: close\r\n\r\n");
    socket.waitForBytesWritten(kLookMs);
}

} // namespace

HostileHttpPeer::HostileHttpPeer(int drip_ms) : drip_ms_(drip_ms)
{
    // The server is created on the thread that uses it, as Qt sockets require, so the port comes
    // back through a promise. A failed listen gives 0, which makes started() false and ends the
    // thread at once.
    std::promise<int> ready;
    std::future<int> port = ready.get_future();
    thread_ = std::thread([this, ready = std::move(ready)]() mutable {
        QTcpServer server;
        const bool listening = server.listen(QHostAddress::LocalHost, 0);
        ready.set_value(listening ? server.serverPort() : 0);
        while (listening && !stop_) {
            if (!server.waitForNewConnection(kLookMs))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            answer(*socket);
        }
    });
    port_ = port.get();
}

HostileHttpPeer::~HostileHttpPeer()
{
    // The join lasts as long as the wait in progress: a look, the drip pause or the whole silence.
    stop_ = true;
    thread_.join();
}

QString HostileHttpPeer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QList<PeerRequest> HostileHttpPeer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void HostileHttpPeer::set_redirect_target(const QString& url)
{
    std::lock_guard lock(mutex_);
    redirect_target_ = url;
}

void HostileHttpPeer::set_silence_ms(int silence_ms)
{
    std::lock_guard lock(mutex_);
    silence_ms_ = silence_ms;
}

void HostileHttpPeer::set_reply_body(const QByteArray& body)
{
    std::lock_guard lock(mutex_);
    reply_body_ = body;
}

// Keeps the maximum over all replies, so a shorter later reply does not lower it. A failed
// exchange reloads most and compares again.
void HostileHttpPeer::note_sent(qint64 sent)
{
    qint64 most = most_sent_;
    while (sent > most && !most_sent_.compare_exchange_weak(most, sent)) {
    }
}

bool finishes_within(int limit_ms, const std::function<void()>& call)
{
    CancelEvent cancel;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread worker([&] {
        {
            ScopedCancelEvent scoped(&cancel);
            call();
        }
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    });
    bool in_time = false;
    {
        // This lock must be released before the join, because the worker needs the mutex to set
        // done.
        std::unique_lock lock(mutex);
        in_time = finished.wait_for(lock, std::chrono::milliseconds(limit_ms), [&] { return done; });
    }
    // The verdict is already fixed here, so a call that returns only because of the cancel still
    // counts as late. The join has no limit of its own and relies on the call heeding the event.
    cancel.cancel();
    worker.join();
    return in_time;
}

void HostileHttpPeer::answer(QTcpSocket& socket)
{
    const std::optional<PeerRequest> request = read_request(socket, stop_);
    if (!request)
        return;
    {
        // Recorded before the reply, so a test can see the request while an endless or silent
        // answer is still running.
        std::lock_guard lock(mutex_);
        requests_ << *request;
    }
    // "GET /drip/x HTTP/1.1" gives "/drip/x"; a line without a second word gives an empty target
    // and so the plain reply.
    const QByteArray target = request->line.split(' ').value(1);
    if (target.startsWith("/endless")) {
        send_head(socket, "200 OK", "Content-Type: application/json\r\n");
        const QByteArray block(kBlock, ' ');
        qint64 sent = 0;
        while (!stop_ && connected(socket)) {
            // Writing pauses at 256 KiB of backlog, or a client that stops reading would make the
            // buffer grow without end. The count is of bytes handed to the socket, which can run
            // ahead of what the client has read.
            if (socket.bytesToWrite() < 4 * kBlock && socket.write(block) == kBlock)
                note_sent(sent += kBlock);
            socket.waitForBytesWritten(kLookMs);
        }
    } else if (target.startsWith("/drip")) {
        send_head(socket, "200 OK", "Content-Type: application/json\r\nContent-Length: 1000000\r\n");
        qint64 sent = 0;
        // The wait for the client to leave is also the pause between two bytes.
        while (!stop_ && connected(socket) && !socket.waitForDisconnected(drip_ms_)) {
            socket.write(" ");
            socket.waitForBytesWritten(kLookMs);
            note_sent(++sent);
        }
    } else if (target.startsWith("/redirect")) {
        QByteArray to;
        {
            std::lock_guard lock(mutex_);
            to = redirect_target_.toUtf8();
        }
        send_head(socket, "302 Found", "Location: " + to + "\r\nContent-Length: 0\r\n");
    } else {
        int silence_ms = 0;
        QByteArray body;
        {
            // Copied out under the lock, so that the setters and requests() are not blocked during
            // the silence.
            std::lock_guard lock(mutex_);
            silence_ms = target.startsWith("/silent") ? silence_ms_ : 0;
            body = reply_body_;
        }
        // A client that gives up meanwhile ends the silence.
        if (silence_ms > 0 && socket.waitForDisconnected(silence_ms))
            return;
        send_head(socket, "200 OK",
                  "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n");
        socket.write(body);
        socket.waitForBytesWritten(kLookMs);
    }
    socket.disconnectFromHost();
    if (connected(socket))
        socket.waitForDisconnected(kLookMs);
}

} // namespace velqa::test
