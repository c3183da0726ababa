// The single-instance endpoint and send in one process, against Qt's local sockets as an older
// build of the program speaks through them: the same socket path, frame and one-byte verdict.
#include "platform/base/single_instance.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <vector>

using namespace velqa;
using velqa::platform::SendStatus;

namespace single_instance_test {

constexpr int WAIT_MS = 15000;
const QString TITLE = QStringLiteral("single-instance-test");

QByteArray frame_of(quint32 length, const QByteArray& payload, const char* magic = "VQPR")
{
    char size[4];
    qToBigEndian(length, size);
    return QByteArray(magic, 4) + QByteArray(size, 4) + payload;
}

// A peer of the older kind: a QLocalSocket on this thread, so the endpoint is served meanwhile.
class OlderSender {
  public:
    OlderSender()
    {
        socket_.connectToServer(platform::instance_endpoint_path(TITLE));
        connected_ = test::wait_until([this] { return socket_.state() == QLocalSocket::ConnectedState; }, WAIT_MS);
    }
    bool connected() const { return connected_; }
    void write(const QByteArray& bytes)
    {
        socket_.write(bytes);
        socket_.flush();
    }
    // The verdict byte, or -1 when the endpoint closed without one or none came in time.
    int verdict()
    {
        test::wait_until(
            [this] { return socket_.bytesAvailable() > 0 || socket_.state() == QLocalSocket::UnconnectedState; },
            WAIT_MS);
        char reply = 0;
        return socket_.bytesAvailable() > 0 && socket_.read(&reply, 1) == 1 ? reply : -1;
    }
    // What has come since the last read, without waiting.
    QByteArray available() { return socket_.readAll(); }
    bool closed_by_endpoint()
    {
        return test::wait_until([this] { return socket_.state() == QLocalSocket::UnconnectedState; }, WAIT_MS);
    }

  private:
    QLocalSocket socket_;
    bool connected_ = false;
};

// A receiver of the older kind: a QLocalServer that answers every whole frame with verdict.
class OlderReceiver {
  public:
    explicit OlderReceiver(char verdict, bool answers = true)
    {
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        listening_ = server_.listen(platform::instance_endpoint_path(TITLE));
        QObject::connect(&server_, &QLocalServer::newConnection, [this, verdict, answers] {
            while (QLocalSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, verdict, answers] {
                    received_ += socket->readAll();
                    if (received_.size() < 8 || received_.size() < 8 + qFromBigEndian<quint32>(received_.data() + 4))
                        return;
                    whole_ = true;
                    if (!answers)
                        return;
                    socket->write(QByteArray(1, verdict));
                    socket->disconnectFromServer();
                });
            }
        });
    }
    bool listening() const { return listening_; }
    const QByteArray& received() const { return received_; }
    bool whole() const { return whole_; }

  private:
    QLocalServer server_;
    QByteArray received_;
    bool listening_ = false;
    bool whole_ = false;
};

// The send runs on a thread of its own while this one serves the receiver.
SendStatus send_serving_events(const QByteArray& payload, int timeout_ms)
{
    auto sent = std::async(std::launch::async, [payload, timeout_ms] {
        return platform::send_instance_message(TITLE, payload, timeout_ms);
    });
    test::wait_until([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, WAIT_MS);
    return sent.get();
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    test::Sandbox sandbox_;
};

TEST_F(SingleInstanceTest, AnOlderSenderIsAnsweredAsBefore)
{
    platform::InstanceEndpoint endpoint;
    QByteArrayList delivered;
    endpoint.on_message = [&](const QByteArray& payload) {
        delivered.append(payload);
        return payload != "no";
    };
    ASSERT_TRUE(endpoint.open(TITLE));
    struct Case {
        const char* name;
        QByteArrayList writes; // each flushed on its own, as a slow sender hands them over
        int verdict;
        QByteArray delivered; // what on_message saw; empty: not called
    };
    const Case cases[] = {
        {"whole frame", {frame_of(5, "hello")}, 1, "hello"},
        {"frame in three writes", {"VQ", frame_of(5, "hel").mid(2), "lo"}, 1, "hello"},
        {"empty payload", {frame_of(0, {})}, 1, ""},
        {"receiver declines", {frame_of(2, "no")}, 0, "no"},
        {"foreign magic", {frame_of(5, "hello", "XXXX")}, 0, {}},
        {"announced past the limit", {frame_of(quint32(platform::MAX_INSTANCE_MESSAGE_BYTES) + 1, {})}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delivered.clear();
        OlderSender sender;
        ASSERT_TRUE(sender.connected());
        for (const QByteArray& bytes : c.writes)
            sender.write(bytes);
        EXPECT_EQ(sender.verdict(), c.verdict);
        EXPECT_TRUE(sender.closed_by_endpoint());
        if (c.delivered.isNull())
            EXPECT_TRUE(delivered.isEmpty());
        else
            EXPECT_EQ(delivered, QByteArrayList{c.delivered});
    }
    EXPECT_TRUE(test::wait_until([&] { return endpoint.peer_count() == 0 && endpoint.buffered_bytes() == 0; }));
}

TEST_F(SingleInstanceTest, SendReachesAnOlderReceiverAndReadsItsVerdict)
{
    const QByteArray payload = QByteArray(300000, 'p'); // more than one write of the socket holds
    for (const char verdict : {'\1', '\0'}) {
        SCOPED_TRACE(int(verdict));
        OlderReceiver receiver(verdict);
        ASSERT_TRUE(receiver.listening());
        EXPECT_EQ(send_serving_events(payload, WAIT_MS), verdict ? SendStatus::accepted : SendStatus::refused);
        EXPECT_EQ(receiver.received(), frame_of(quint32(payload.size()), payload));
    }
    {
        OlderReceiver silent('\1', false);
        ASSERT_TRUE(silent.listening());
        EXPECT_EQ(send_serving_events("hello", 300), SendStatus::failed);
        EXPECT_TRUE(silent.whole());
    }
    // The older receiver removed its socket file on closing: nobody serves the title now.
    EXPECT_EQ(send_serving_events("hello", 300), SendStatus::no_endpoint);
}

// A sender kept for the outcome reads its verdict first, whenever the outcome is sent: inside the
// message's handling, later (the heartbeat keeping it waiting meanwhile), or never (the handle
// dropped: no outcome, and no hang). A declined message closes the kept connection.
TEST_F(SingleInstanceTest, AKeptSenderGetsItsVerdictAndThenItsOutcome)
{
    enum class Send { inside, later, never, declined };
    platform::InstanceEndpoint endpoint;
    Send mode = Send::inside;
    std::unique_ptr<platform::InstanceOutcome> kept;
    endpoint.on_message = [&](const QByteArray&) {
        std::unique_ptr<platform::InstanceOutcome> outcome = endpoint.keep_peer_for_outcome();
        EXPECT_TRUE(outcome);
        EXPECT_FALSE(endpoint.keep_peer_for_outcome()) << "one outcome per peer";
        if (mode == Send::inside && outcome)
            outcome->send("done");
        else if (mode == Send::later)
            kept = std::move(outcome);
        return mode != Send::declined;
    };
    ASSERT_TRUE(endpoint.open(TITLE));
    const struct {
        const char* name;
        Send mode;
        SendStatus status;
        std::optional<QByteArray> outcome;
    } cases[] = {
        {"sent inside", Send::inside, SendStatus::answered, QByteArray("done")},
        {"dropped", Send::never, SendStatus::answered, std::nullopt},
        {"declined", Send::declined, SendStatus::refused, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mode = c.mode;
        auto sent = std::async(std::launch::async, [] {
            std::optional<QByteArray> outcome;
            const SendStatus status = platform::send_instance_message(TITLE, "job", WAIT_MS, &outcome);
            return std::pair(status, outcome);
        });
        ASSERT_TRUE(test::wait_until(
            [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, WAIT_MS));
        const auto [status, outcome] = sent.get();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(outcome, c.outcome);
    }
    // Sent after two heartbeats: the raw bytes are the verdict, zero bytes, then the framed outcome.
    mode = Send::later;
    OlderSender sender;
    ASSERT_TRUE(sender.connected());
    sender.write(frame_of(3, "job"));
    EXPECT_EQ(sender.verdict(), 2);
    ASSERT_TRUE(test::wait_until([&] { return bool(kept); }, WAIT_MS));
    QByteArray beats;
    ASSERT_TRUE(test::wait_until(
        [&] {
            beats += sender.available();
            return beats.size() >= 2;
        },
        WAIT_MS));
    EXPECT_EQ(beats, QByteArray(beats.size(), '\0'));
    kept->send("later");
    kept.reset();
    const QByteArray framed = frame_of(5, "later", "VQPO");
    QByteArray rest;
    EXPECT_TRUE(test::wait_until(
        [&] {
            rest += sender.available();
            return rest.endsWith(framed);
        },
        WAIT_MS));
    while (rest.startsWith('\0'))
        rest.remove(0, 1);
    EXPECT_EQ(rest, framed);
    EXPECT_TRUE(sender.closed_by_endpoint());
}

TEST_F(SingleInstanceTest, ATitleHasOneEndpointAndAFileLeftBehindIsTakenOver)
{
    // A socket file nobody listens on, as a process killed while it served leaves it.
    const QString path = platform::instance_endpoint_path(TITLE);
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    EXPECT_EQ(platform::send_instance_message(TITLE, "hello", 300), SendStatus::no_endpoint);

    platform::InstanceEndpoint first;
    first.on_message = [](const QByteArray&) { return true; };
    ASSERT_TRUE(first.open(TITLE));
    {
        OlderSender sender;
        ASSERT_TRUE(sender.connected());
        sender.write(frame_of(5, "hello"));
        EXPECT_EQ(sender.verdict(), 1);
    }
    platform::InstanceEndpoint second;
    QString error;
    EXPECT_FALSE(second.open(TITLE, &error));
    EXPECT_FALSE(second.is_open());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(first.is_open()) << "the refused endpoint left the serving one alone";

    first.close();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(platform::send_instance_message(TITLE, "hello", 300), SendStatus::no_endpoint);
    EXPECT_TRUE(second.open(TITLE));
}

TEST_F(SingleInstanceTest, PeersAndTheirBytesStayWithinTheLimits)
{
    platform::InstanceEndpoint endpoint;
    endpoint.on_message = [](const QByteArray&) { return true; };
    ASSERT_TRUE(endpoint.open(TITLE));
    const auto max_message = quint32(platform::MAX_INSTANCE_MESSAGE_BYTES);

    // Every peer the endpoint serves at once holds an unfinished message; one more is turned away.
    {
        std::vector<std::unique_ptr<OlderSender>> held;
        for (int i = 0; i < platform::MAX_INSTANCE_PEERS; ++i) {
            held.push_back(std::make_unique<OlderSender>());
            held.back()->write(frame_of(max_message, QByteArray(1000, 'x')));
        }
        ASSERT_TRUE(test::wait_until([&] {
            return endpoint.peer_count() == platform::MAX_INSTANCE_PEERS &&
                   endpoint.buffered_bytes() == platform::MAX_INSTANCE_PEERS * 1008;
        }));
        OlderSender extra;
        ASSERT_TRUE(extra.connected());
        EXPECT_EQ(extra.verdict(), 0);
        // Peers that leave mid-message give their share back at once.
    }
    EXPECT_TRUE(test::wait_until([&] { return endpoint.peer_count() == 0 && endpoint.buffered_bytes() == 0; }));

    // Three messages of three quarters of the largest size: the one that would pass the bytes
    // the endpoint holds is refused, and the others complete.
    const QByteArray part(3 * 1024 * 1024, 'y');
    std::vector<std::unique_ptr<OlderSender>> large;
    for (int i = 0; i < 3; ++i) {
        large.push_back(std::make_unique<OlderSender>());
        large.back()->write(frame_of(quint32(part.size() + 1024 * 1024), part));
    }
    EXPECT_TRUE(test::wait_until([&] {
        EXPECT_LE(endpoint.buffered_bytes(), platform::MAX_INSTANCE_BUFFERED_BYTES);
        return endpoint.buffered_bytes() == 2 * (8 + part.size()) && endpoint.peer_count() == 2;
    }));
    for (auto& sender : large)
        sender->write(QByteArray(1024 * 1024, 'z'));
    // The refused peer may see its connection end before it reads its 0: it is never given a 1.
    int accepted = 0;
    for (auto& sender : large)
        accepted += sender->verdict() == 1;
    EXPECT_EQ(accepted, 2);
    EXPECT_TRUE(test::wait_until([&] { return endpoint.peer_count() == 0 && endpoint.buffered_bytes() == 0; }));
}

TEST_F(SingleInstanceTest, StrangersAndStalledPeersGetNoHearing)
{
    platform::InstanceEndpoint endpoint;
    int delivered = 0;
    endpoint.on_message = [&](const QByteArray&) { return ++delivered > 0; };
    ASSERT_TRUE(endpoint.open(TITLE));

    // A peer that stops halfway through its header is dropped, without a verdict.
    OlderSender stalled;
    ASSERT_TRUE(stalled.connected());
    stalled.write("VQP");
    ASSERT_TRUE(test::wait_until([&] { return endpoint.peer_count() == 1; }));
    EXPECT_EQ(stalled.verdict(), -1);
    EXPECT_EQ(endpoint.peer_count(), 0);

    endpoint.set_allowed_uid(4242); // this process is then a stranger to the endpoint
    OlderSender stranger;
    ASSERT_TRUE(stranger.connected());
    stranger.write(frame_of(5, "hello"));
    EXPECT_EQ(stranger.verdict(), 0);
    EXPECT_EQ(delivered, 0);
}

} // namespace single_instance_test
