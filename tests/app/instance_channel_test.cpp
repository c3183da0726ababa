// The single-instance channel between real processes: tests/instance_peer plays the program.
#include "app/instance_channel.h"
#include "app/instance_record.h"
#include "platform/base/user_folders.h"
#include "tests/support/test_env.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace velqa;

namespace instance_channel_test {

constexpr int WAIT_MS = 15000;
const QString KEY = QStringLiteral("instance_peer"); // the peer's own file name

QString instance_record_path_for_peer()
{
    return QDir(platform::runtime_dir()).filePath("instance_peer.pid");
}

// Speaks the wire format directly: the reply byte, or -1 when none came.
int raw_exchange(const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(platform::instance_endpoint_path(KEY));
    if (!socket.waitForConnected(WAIT_MS))
        return -1;
    socket.write(bytes);
    socket.waitForBytesWritten(WAIT_MS);
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(WAIT_MS))
            return -1;
    char reply = 0;
    socket.read(&reply, 1);
    return reply;
}

QByteArray framed(const char* magic, quint32 length, const QByteArray& payload)
{
    QByteArray bytes(magic, 4);
    char size[4];
    qToBigEndian(length, size);
    return bytes + QByteArray(size, 4) + payload;
}

void write_record(const QByteArray& text)
{
    QFile file(instance_record_path_for_peer());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// One started peer and the lines it printed so far.
class Peer {
  public:
    explicit Peer(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        process_.setProcessEnvironment(env);
        process_.setProgram(velqa::test::binary_dir() + "/tests/instance_peer");
        process_.setArguments(QStringList{KEY} + args);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
    }
    ~Peer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(WAIT_MS);
        }
    }

    // The first line starting with prefix, waiting for it; empty when none came in time.
    QString wait_for(const QString& prefix)
    {
        QDeadlineTimer deadline(WAIT_MS);
        for (;;) {
            read_lines();
            for (const QString& line : lines_)
                if (line.startsWith(prefix))
                    return line;
            if (deadline.hasExpired() || (process_.state() == QProcess::NotRunning && !process_.canReadLine()))
                return {};
            process_.waitForReadyRead(50);
        }
    }
    QStringList lines_with(const QString& prefix)
    {
        read_lines();
        return lines_.filter(QRegularExpression("^" + QRegularExpression::escape(prefix)));
    }
    bool finished_with(int code)
    {
        return process_.waitForFinished(WAIT_MS) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == code;
    }
    qint64 pid() const { return process_.processId(); }
    QProcess& process() { return process_; }

  private:
    void read_lines()
    {
        while (process_.canReadLine())
            lines_.append(QString::fromUtf8(process_.readLine()).trimmed());
    }
    QProcess process_;
    QStringList lines_;
};

class InstanceChannelTest : public ::testing::Test {
  protected:
    std::unique_ptr<Peer> start_resident(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        auto peer = std::make_unique<Peer>(QStringList{}, env);
        EXPECT_EQ(peer->wait_for("route"), "route resident 0");
        EXPECT_EQ(peer->wait_for("ready"), "ready");
        return peer;
    }
    // The request lines the peer received, after one more request proves it handled earlier ones.
    QStringList requests_after_probe(Peer& peer)
    {
        const InstanceRequest probe{new_uuid_string(), PinClipboardRequest{}};
        EXPECT_EQ(send_instance_request(KEY, probe, 3000), SendResult::accepted);
        EXPECT_FALSE(peer.wait_for("request " + instance_request_to_json(probe)).isEmpty());
        QStringList requests = peer.lines_with("request ");
        requests.removeLast();
        return requests;
    }

    velqa::test::Sandbox sandbox_;
};

// What a waiting start reads back as its end: the resident's outcome as sent, and anything else
// (no reply, a reply that is no outcome, a code no process could exit with) as a failure that
// says the request was not finished, never as success.
TEST(ForwardedOutcomeTest, AReplyThatIsNoOutcomeReadsAsAFailure)
{
    const ForwardedOutcome failed{1, QStringLiteral("cannot create the save folder; nothing was saved")};
    const ForwardedOutcome read = outcome_from_json(outcome_to_json(failed));
    EXPECT_EQ(read.exit_code, failed.exit_code);
    EXPECT_EQ(read.message, failed.message);
    EXPECT_EQ(outcome_from_json(outcome_to_json({})).exit_code, 0);
    const std::optional<QByteArray> lost[] = {
        std::nullopt,
        QByteArray(),
        QByteArray("not json"),
        QByteArray(R"([0, ""])"),
        QByteArray(R"({"code": 0})"),
        QByteArray(R"({"code": "0", "message": ""})"),
        QByteArray(R"({"code": 0.5, "message": ""})"),
        QByteArray(R"({"code": -1, "message": ""})"),
        QByteArray(R"({"code": 256, "message": ""})"),
    };
    for (const std::optional<QByteArray>& bytes : lost) {
        SCOPED_TRACE(bytes ? bytes->toStdString() : "no reply");
        const ForwardedOutcome outcome = outcome_from_json(bytes);
        EXPECT_NE(outcome.exit_code, 0);
        EXPECT_FALSE(outcome.message.isEmpty());
    }
}

// An instance that ended before it began a request says it did not take it: the start that sent it
// then carries it out itself. Every other outcome, an earlier instance's without the mark among
// them, is one of a job taken.
TEST(ForwardedOutcomeTest, ADeclinedRequestReadsAsNotTaken)
{
    EXPECT_FALSE(outcome_from_json(outcome_to_json({0, {}, false})).taken);
    EXPECT_TRUE(outcome_from_json(outcome_to_json({2, QStringLiteral("refused"), true})).taken);
    EXPECT_TRUE(outcome_from_json(QByteArray(R"({"code": 0, "message": ""})")).taken);
    EXPECT_TRUE(outcome_from_json(std::nullopt).taken);
}

TEST_F(InstanceChannelTest, SecondStartForwardsItsRequestAndDuplicatesAreCarriedOutOnce)
{
    auto resident = start_resident();
    Peer second(QStringList{"--capture=pin", "--delay", "5"});
    EXPECT_EQ(second.wait_for("route"), "route finished 0");
    EXPECT_TRUE(second.finished_with(0));
    const QString received = resident->wait_for("request ");
    EXPECT_TRUE(received.contains(R"("capture":{"action":"pin","delay":5})")) << received.toStdString();

    const InstanceRequest twice{new_uuid_string(), QStringList{"/srv/a.png"}};
    EXPECT_EQ(send_instance_request(KEY, twice, 3000), SendResult::accepted);
    EXPECT_EQ(send_instance_request(KEY, twice, 3000), SendResult::accepted);
    const QStringList requests = requests_after_probe(*resident);
    EXPECT_EQ(requests.filter(twice.id).size(), 1);
    EXPECT_EQ(requests.size(), 2);
}

// The sandbox moved into a folder of its own for one test, and back after it.
class DeepSandbox {
  public:
    explicit DeepSandbox(const QString& folder) : previous_(qgetenv("VELQA_TEST_SANDBOX"))
    {
        qputenv("VELQA_TEST_SANDBOX", QFile::encodeName(folder));
    }
    ~DeepSandbox() { qputenv("VELQA_TEST_SANDBOX", previous_); }
    DeepSandbox(const DeepSandbox&) = delete;
    DeepSandbox& operator=(const DeepSandbox&) = delete;

  private:
    QByteArray previous_;
};

TEST_F(InstanceChannelTest, ARuntimeFolderTooDeepForASocketAddressStillCarriesRequests)
{
    // The inbox's path passes the 107 bytes a socket address holds (a home or a sandbox that deep).
    const DeepSandbox deep(QDir(sandbox_.path()).filePath(QString(100, u'd')));
    const QString inbox = QDir(platform::runtime_dir()).filePath("inbox.000000000000000000000000.sock");
    ASSERT_GT(QFile::encodeName(inbox).size(), 107);

    auto resident = start_resident();
    Peer second(QStringList{"--capture=pin"});
    ASSERT_EQ(second.wait_for("route"), "route finished 0") << "the second start did not reach the resident";
    EXPECT_TRUE(second.finished_with(0));
    EXPECT_FALSE(resident->wait_for("request ").isEmpty());
    EXPECT_EQ(requests_after_probe(*resident).size(), 1);
}

TEST_F(InstanceChannelTest, TwentySimultaneousPinStartsEndAsOneBatch)
{
    auto resident = start_resident();
    const QString go = QDir(sandbox_.path()).filePath("go");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PEER_GO_FILE", go);
    std::vector<std::unique_ptr<Peer>> starts;
    for (int i = 0; i < 20; ++i)
        starts.push_back(
            std::make_unique<Peer>(QStringList{"--pin", QStringLiteral("/srv/pics/%1.png").arg(i % 15)}, env));
    for (auto& start : starts)
        ASSERT_EQ(start->wait_for("waiting"), "waiting");
    QFile(go).open(QIODevice::WriteOnly);
    for (auto& start : starts)
        EXPECT_TRUE(start->finished_with(0));

    const QString batch_line = resident->wait_for("batch ");
    ASSERT_FALSE(batch_line.isEmpty());
    const QStringList parts = batch_line.split(u' ');
    EXPECT_GE(parts[1].toInt(), 300); // the window counts from the last request
    const QJsonArray batch = QJsonDocument::fromJson(parts[2].toUtf8()).array();
    EXPECT_EQ(batch.size(), 15);
    EXPECT_EQ(resident->lines_with("request ").size(), 20);
    EXPECT_EQ(resident->lines_with("batch ").size(), 1);
}

TEST_F(InstanceChannelTest, RequestFromAnotherUserIsRefused)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PEER_REFUSE_UID", "4242"); // the inbox then sees this test as a stranger
    auto resident = start_resident(env);
    EXPECT_EQ(send_instance_request(KEY, {new_uuid_string(), PinClipboardRequest{}}, 3000), SendResult::refused);
    EXPECT_TRUE(resident->lines_with("request ").isEmpty());
}

TEST_F(InstanceChannelTest, RequestsWaitInTheInboxUntilTheHandlerIsSet)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString handler_file = QDir(sandbox_.path()).filePath("take requests");
    env.insert("PEER_HANDLER_FILE", handler_file);
    auto resident = start_resident(env);
    const InstanceRequest a{new_uuid_string(), QStringList{"/srv/a.png"}};
    const InstanceRequest capture{new_uuid_string(), CaptureRequest{}};
    const InstanceRequest b{new_uuid_string(), QStringList{"/srv/b.png"}};
    // The pin-clipboard request comes last: as the newest of its kind it is the one that waits,
    // and the capture before it is dropped. It is sent before the handler is set, so nothing
    // depends on when the resident notices the handler file.
    const InstanceRequest clipboard{new_uuid_string(), PinClipboardRequest{}};
    for (const auto* request : {&a, &capture, &b, &clipboard})
        EXPECT_EQ(send_instance_request(KEY, *request, 3000), SendResult::accepted);
    QFile(handler_file).open(QIODevice::WriteOnly);
    EXPECT_FALSE(resident->wait_for("request " + instance_request_to_json(clipboard)).isEmpty());
    const QStringList requests = resident->lines_with("request ");
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(requests[0].contains(a.id));
    EXPECT_TRUE(requests[1].contains(b.id));
    EXPECT_TRUE(requests[2].contains(clipboard.id));
}

TEST_F(InstanceChannelTest, SaveFolderCapturesNeverTravel)
{
    auto resident = start_resident();
    Peer saving(QStringList{"--capture", "--save", sandbox_.path()});
    EXPECT_EQ(saving.wait_for("route"), "route one_shot 0");
    EXPECT_EQ(saving.wait_for("no inbox"), "no inbox");
    EXPECT_TRUE(requests_after_probe(*resident).isEmpty());
}

TEST_F(InstanceChannelTest, WithoutResidentCapturesRunOneShotAndReachEachOther)
{
    Peer first(QStringList{"--capture"});
    EXPECT_EQ(first.wait_for("route"), "route one_shot 0");
    EXPECT_EQ(first.wait_for("ready"), "ready");
    Peer second(QStringList{"--capture=copy"});
    EXPECT_EQ(second.wait_for("route"), "route finished 0");
    EXPECT_TRUE(second.finished_with(0));
    EXPECT_TRUE(first.wait_for("request ").contains(R"("action":"copy")"));

    Peer invalid(QStringList{"--capture", "--pin-clipboard"});
    EXPECT_TRUE(invalid.finished_with(2));
}

TEST_F(InstanceChannelTest, PinStartWithoutResidentBecomesResident)
{
    Peer pins(QStringList{"--pin", "/srv/a.png"});
    EXPECT_EQ(pins.wait_for("route"), "route resident 0");
    EXPECT_EQ(pins.wait_for("ready"), "ready");
    EXPECT_EQ(read_instance_record(instance_record_path_for_peer()).pid, pins.pid());
}

TEST_F(InstanceChannelTest, PlainStartTakesOverAVerifiedOlderInstance)
{
    auto older = start_resident();
    EXPECT_EQ(read_instance_record(instance_record_path_for_peer()).pid, older->pid());
    auto newer = start_resident();
    EXPECT_TRUE(older->process().waitForFinished(WAIT_MS));
    const InstanceRecord record = read_instance_record(instance_record_path_for_peer());
    EXPECT_EQ(record.pid, newer->pid());
    EXPECT_TRUE(record.has_start_time);
    EXPECT_EQ(send_instance_request(KEY, {new_uuid_string(), PinClipboardRequest{}}, 3000), SendResult::accepted);
    EXPECT_FALSE(newer->wait_for("request ").isEmpty());
}

TEST_F(InstanceChannelTest, RecordOfAnUnrelatedProcessIsNeverActedOn)
{
    QProcess bystander;
    bystander.start("sleep", {"60"});
    ASSERT_TRUE(bystander.waitForStarted(WAIT_MS));
    const auto stamp = system_process_control().identity(bystander.processId());
    ASSERT_TRUE(stamp.has_value());
    const QByteArray pid = QByteArray::number(bystander.processId());
    const QByteArray records[] = {
        pid + "\n" + QByteArray::number(stamp->creation_time + 1) + "\n", // the pid was given to another program
        pid + "\n",                                                       // no start time: the names differ
    };
    for (const QByteArray& text : records) {
        SCOPED_TRACE(text.toStdString());
        write_record(text);
        auto resident = start_resident();
        EXPECT_EQ(bystander.state(), QProcess::Running);
        EXPECT_EQ(read_instance_record(instance_record_path_for_peer()).pid, resident->pid());
    }
    bystander.kill();
    bystander.waitForFinished(WAIT_MS);
}

TEST_F(InstanceChannelTest, ForeignOversizedAndMalformedFramesGetReplyZero)
{
    auto resident = start_resident();
    const QByteArray valid = instance_request_to_json({new_uuid_string(), PinClipboardRequest{}});
    EXPECT_EQ(raw_exchange(framed("XXXX", valid.size(), valid)), 0);
    EXPECT_EQ(raw_exchange(framed("VQPR", 4194305, {})), 0); // refused before any payload arrives
    EXPECT_EQ(raw_exchange(framed("VQPR", 9, "not json!")), 0);
    EXPECT_EQ(raw_exchange(framed("VQPR", valid.size(), valid)), 1);
    EXPECT_EQ(requests_after_probe(*resident).size(), 1);
}

TEST_F(InstanceChannelTest, StartsAtTheSameMomentLeaveExactlyOneResident)
{
    const QString go = QDir(sandbox_.path()).filePath("go");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PEER_GO_FILE", go);
    std::vector<std::unique_ptr<Peer>> alive;
    // Rounds after the first race against the resident the round before left.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(go);
        std::vector<std::unique_ptr<Peer>> starts;
        for (int i = 0; i < 3; ++i)
            starts.push_back(std::make_unique<Peer>(QStringList{}, env));
        for (auto& peer : starts)
            ASSERT_EQ(peer->wait_for("waiting"), "waiting");
        QFile(go).open(QIODevice::WriteOnly);
        // Every start has decided once each printed its route or ended; no take-over comes later.
        for (auto& peer : starts) {
            const QString route = peer->wait_for("route");
            EXPECT_TRUE(route == "route resident 0" || route == "route refused 1" || route.isEmpty())
                << route.toStdString();
            if (route == "route refused 1") {
                EXPECT_TRUE(peer->finished_with(1));
            }
        }
        for (auto& peer : alive)
            starts.push_back(std::move(peer));
        alive.clear();
        // A start that was taken over is dead already (its lock went with it); reap it.
        for (auto& peer : starts) {
            if (!peer->process().waitForFinished(100) && peer->lines_with("route resident").size() == 1)
                alive.push_back(std::move(peer));
        }
        ASSERT_EQ(alive.size(), 1u);
        EXPECT_EQ(read_instance_record(instance_record_path_for_peer()).pid, alive.front()->pid());
        EXPECT_EQ(alive.front()->wait_for("ready"), "ready");
        EXPECT_EQ(send_instance_request(KEY, {new_uuid_string(), PinClipboardRequest{}}, 3000), SendResult::accepted);
    }
}

TEST_F(InstanceChannelTest, UnusableRuntimeFolderRefusesToRunResident)
{
    auto resident = start_resident();
    const QString runtime = platform::runtime_dir();
    const QString lock_file = QDir(runtime).filePath(
        "lock." +
        QCryptographicHash::hash(("velqa.primary." + KEY).toUtf8(), QCryptographicHash::Sha256).toHex().left(24) +
        ".lock");
    ASSERT_TRUE(QFile::exists(lock_file));
    const QString elsewhere = QDir(sandbox_.path()).filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::remove(lock_file));
    ASSERT_TRUE(QFile::link(QDir(elsewhere).filePath("planted.lock"), lock_file));

    Peer plain{QStringList{}};
    EXPECT_EQ(plain.wait_for("route"), "route refused 1");
    EXPECT_TRUE(plain.finished_with(1));
    // The resident still answers, so pins reach it; nothing is taken over.
    Peer pins(QStringList{"--pin", "/srv/a.png"});
    EXPECT_EQ(pins.wait_for("route"), "route finished 0");
    EXPECT_FALSE(resident->wait_for("request ").isEmpty());
    EXPECT_EQ(resident->process().state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(QDir(elsewhere).filePath("planted.lock"))) << "the link was never followed";

    // A link in place of the whole folder: no start becomes resident.
    resident.reset();
    const QString moved = runtime + ".moved";
    ASSERT_TRUE(QDir().rename(runtime, moved));
    ASSERT_TRUE(QFile::link(moved, runtime));
    for (const QStringList& args : {QStringList{}, QStringList{"--pin", "/srv/a.png"}}) {
        Peer start(args);
        EXPECT_EQ(start.wait_for("route"), "route refused 1");
        EXPECT_TRUE(start.finished_with(1));
    }
}

// The resident's resident-set size in KiB ("VmRSS", or the peak "VmHWM").
qint64 memory_kib(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

TEST_F(InstanceChannelTest, FloodOfConnectionsAnnouncingLargeMessagesStaysBounded)
{
    auto resident = start_resident();
    const qint64 pid = resident->pid();
    const qint64 before = memory_kib(pid, "VmRSS:");
    ASSERT_GT(before, 0);

    // Each announces the largest message and sends a quarter of it, then waits.
    constexpr int CONNECTIONS = 400;
    const QByteArray opening = framed("VQPR", 4194304, QByteArray(1048576, 'x'));
    std::vector<std::unique_ptr<QLocalSocket>> flood;
    for (int i = 0; i < CONNECTIONS; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(platform::instance_endpoint_path(KEY));
        if (socket->waitForConnected(WAIT_MS))
            socket->write(opening);
        flood.push_back(std::move(socket));
    }
    // The flood has been read as far as the resident takes it once every connection has either
    // handed its bytes to the system or been answered and closed.
    QDeadlineTimer deadline(60000);
    for (auto& socket : flood) {
        while (socket->state() == QLocalSocket::ConnectedState && socket->bytesToWrite() > 0 && !deadline.hasExpired())
            socket->waitForBytesWritten(50);
    }
    const qint64 peak = memory_kib(pid, "VmHWM:");
    EXPECT_LT(peak - before, 64 * 1024) << "the resident buffered " << (peak - before) << " KiB for the flood";
    flood.clear();

    // Once the flood is gone the resident answers as before, and has given the memory back.
    const InstanceRequest probe{new_uuid_string(), PinClipboardRequest{}};
    QDeadlineTimer answered(WAIT_MS);
    SendResult result = SendResult::refused;
    while (result != SendResult::accepted && !answered.hasExpired())
        result = send_instance_request(KEY, probe, 3000);
    EXPECT_EQ(result, SendResult::accepted);
    EXPECT_FALSE(resident->wait_for("request " + instance_request_to_json(probe)).isEmpty());
    EXPECT_LT(memory_kib(pid, "VmRSS:") - before, 32 * 1024);
}

} // namespace instance_channel_test
