/*
 * Runs a Python server in a temporary folder and the updater's test build as child processes, and
 * turns their output into values a test can check. Files in that folder link the two sides:
 * set_routes writes what the server is to answer, requests reads back its log. environment gives
 * an updater the ports and CA file the server reported at start, so an UpdateSource must outlive
 * the runs that use it. RunningUpdater collects the updater's standard output as JSON events, one
 * per line, which wait_for_event and finish add to the same run.
 */
#include "tests/updater/update_source.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <gtest/gtest.h>

namespace velqa::test {

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
// environment redirects these hosts to the local server; a host that is missing here gets no
// redirect.
const QStringList kHosts = {"api.github.com", "github.com", "objects.githubusercontent.com", "mirror.velqa.test"};
constexpr int kProcessLimitMs = 60000;

QString source_file(const QString& name)
{
    return qEnvironmentVariable("VELQA_SOURCE_DIR") + "/tests/updater/" + name;
}

// A failed ASSERT leaves just this function: the test is marked as failed, but the caller carries
// on with its next line.
void run_tool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(program, arguments);
    ASSERT_TRUE(tool.waitForFinished(kProcessLimitMs)) << program.toStdString();
    ASSERT_EQ(tool.exitCode(), 0) << program.toStdString() << " " << arguments.join(' ').toStdString();
}

// Moves complete lines out of pending and leaves an unfinished one for the next call:
// {"event":"a"}\n{"ev yields one event and keeps {"ev. A line that is not valid JSON fails the
// test and still adds an empty object.
void take_lines(QByteArray& pending, std::vector<QJsonObject>& events)
{
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        events.push_back(document.object());
    }
}

} // namespace

// A file that cannot be opened fails the test and yields empty bytes; the caller is not stopped.
QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString sha256_hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray fixture_program(int machine)
{
    QByteArray bytes = read_bytes(qEnvironmentVariable("VELQA_BINARY_DIR") + "/tests/updater_fixture_program");
    EXPECT_GT(bytes.size(), 64);
    // The ELF machine field is two bytes at offset 18, low byte first: 183 is stored as 0xb7,
    // 0x00.
    bytes[18] = static_cast<char>(machine & 0xff);
    bytes[19] = static_cast<char>(machine >> 8);
    return bytes;
}

QString updater_test_program()
{
    return qEnvironmentVariable("VELQA_BINARY_DIR") + "/velqa_updater_test";
}

QString updater_product_program()
{
    return qEnvironmentVariable("VELQA_BINARY_DIR") + "/velqa_updater";
}

UpdateSource::UpdateSource()
{
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(kPython, {source_file("update_source.py"), dir_.path()});
    const QDeadlineTimer deadline(30000);
    QByteArray line;
    // Ends on a full line, after 30 seconds or when the server exits. Output may arrive in pieces,
    // so it is gathered until the newline.
    while (!line.contains('\n') && !deadline.hasExpired() && server_.state() != QProcess::NotRunning) {
        server_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        line += server_.readAll();
    }
    // Missing or broken JSON gives an empty object here and thus port 0, which the check below
    // reports.
    const QJsonObject ready = QJsonDocument::fromJson(line.trimmed()).object();
    port_ = ready.value("port").toInt();
    http_port_ = ready.value("http_port").toInt();
    ca_file_ = ready.value("ca").toString();
    EXPECT_NE(port_, 0) << "the update source did not start";
}

// The server has to end before dir_ is removed with its files, hence the wait after the kill.
UpdateSource::~UpdateSource()
{
    server_.kill();
    server_.waitForFinished(5000);
}

// Returns the private key's path, for sign; the public half lies beside it, so "a" gives a.pem and
// a.pub.pem. environment takes the public one.
QString UpdateSource::make_key(const QString& name)
{
    const QString path = dir_.filePath(name + ".pem");
    run_tool("openssl", {"genpkey", "-algorithm", "ed25519", "-out", path});
    run_tool("openssl", {"pkey", "-in", path, "-pubout", "-out", dir_.filePath(name + ".pub.pem")});
    return path;
}

QByteArray UpdateSource::sign(const QByteArray& message, const QString& key_file)
{
    const QString in = dir_.filePath("to-sign");
    const QString out = dir_.filePath("signature");
    write_bytes(in, message);
    // run_tool cannot stop this function, so without the removal a failed openssl run would hand
    // back the previous call's signature.
    QFile::remove(out);
    // Ed25519 signs the message itself and not a digest made beforehand, which is why -rawin is
    // needed.
    run_tool("openssl", {"pkeyutl", "-sign", "-rawin", "-inkey", key_file, "-in", in, "-out", out});
    return read_bytes(out);
}

QString UpdateSource::make_package(const QString& name, const std::vector<std::pair<QString, QByteArray>>& entries)
{
    const QString path = dir_.filePath(name);
    QStringList arguments{source_file("make_package.py"), path};
    int at = 0;
    for (const auto& [entry, bytes] : entries) {
        // Numbered part files allow entry names that repeat or would not work as file names; the
        // next package reuses the same numbers.
        const QString part = dir_.filePath(QStringLiteral("entry-%1").arg(at++));
        write_bytes(part, bytes);
        arguments << entry + "=" + part;
    }
    QFile::remove(path);
    run_tool(kPython, arguments);
    return path;
}

void UpdateSource::set_routes(const QJsonObject& routes)
{
    const QString path = dir_.filePath("routes.json");
    // Written under another name and then renamed, so routes.json never appears half written.
    // QFile::rename does not replace an existing file, so the old one goes first.
    write_bytes(path + ".new", QJsonDocument(routes).toJson());
    QFile::remove(path);
    ASSERT_TRUE(QFile::rename(path + ".new", path));
    // Starts the log afresh: requests and count_requests then leave out what was asked under the
    // earlier routes.
    QFile::remove(dir_.filePath("requests.jsonl"));
}

QJsonArray UpdateSource::requests() const
{
    QFile log(dir_.filePath("requests.jsonl"));
    QJsonArray entries;
    // No log means no request so far, which is an empty result and not a failure.
    if (!log.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (!line.isEmpty())
            entries.append(QJsonDocument::fromJson(line).object());
    }
    return entries;
}

// Takes the same form as a route key, host directly followed by path: github.com and /a match
// github.com/a.
int UpdateSource::count_requests(const QString& host_path) const
{
    int count = 0;
    for (const QJsonValue& entry : requests()) {
        if (entry["host"].toString() + entry["path"].toString() == host_path)
            ++count;
    }
    return count;
}

QProcessEnvironment UpdateSource::environment(const QString& public_key_file) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList routes;
    for (const QString& host : kHosts) {
        routes << QStringLiteral("%1:443:127.0.0.1:%2").arg(host).arg(port_);
        routes << QStringLiteral("%1:80:127.0.0.1:%2").arg(host).arg(http_port_);
    }
    environment.insert("VELQA_UPDATER_TEST_KEY", public_key_file);
    environment.insert("VELQA_UPDATER_TEST_CA", ca_file_);
    environment.insert("VELQA_UPDATER_TEST_CONNECT_TO", routes.join(','));
    // These may be inherited from the machine running the tests, and a proxy would come between
    // the updater and the local server.
    environment.remove("http_proxy");
    environment.remove("https_proxy");
    environment.remove("HTTPS_PROXY");
    environment.remove("ALL_PROXY");
    return environment;
}

// Searches from the newest event back. The pointer refers into events, so it is valid only until
// another event is added or the run is gone.
const QJsonObject* UpdaterRun::last(const QString& event) const
{
    for (auto at = events.rbegin(); at != events.rend(); ++at) {
        if ((*at)["event"].toString() == event)
            return &*at;
    }
    return nullptr;
}

// Empty both when there was no error event and when the event carries no code.
QString UpdaterRun::error_code() const
{
    const QJsonObject* error = last("error");
    return error != nullptr ? (*error)["data"]["code"].toString() : QString();
}

QString UpdaterRun::error_message() const
{
    const QJsonObject* error = last("error");
    return error != nullptr ? (*error)["data"]["message"].toString() : QString();
}

UpdaterRun run_updater(const QStringList& arguments, const QProcessEnvironment& environment)
{
    RunningUpdater running(arguments, environment);
    return running.finish();
}

RunningUpdater::RunningUpdater(const QStringList& arguments, const QProcessEnvironment& environment)
{
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(updater_test_program(), arguments);
    EXPECT_TRUE(process_.waitForStarted(kProcessLimitMs));
}

// Covers a test that leaves early without finish, so no updater stays behind.
RunningUpdater::~RunningUpdater()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void RunningUpdater::read_events()
{
    pending_ += process_.readAllStandardOutput();
    take_lines(pending_, run_.events);
}

// Looks at events already collected first, so one that arrived earlier returns true at once. False
// means the time ran out or the updater ended without it.
bool RunningUpdater::wait_for_event(const QString& event)
{
    const QDeadlineTimer deadline(kProcessLimitMs);
    while (run_.last(event) == nullptr) {
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
            return false;
        // Short waits let the loop check the deadline and the process state again even when no
        // output comes.
        process_.waitForReadyRead(50);
        read_events();
    }
    return true;
}

void RunningUpdater::write(const QByteArray& line)
{
    process_.write(line);
    process_.waitForBytesWritten(kProcessLimitMs);
}

void RunningUpdater::close_input()
{
    process_.closeWriteChannel();
}

UpdaterRun RunningUpdater::finish()
{
    EXPECT_TRUE(process_.waitForFinished(kProcessLimitMs)) << "the updater did not end";
    // Picks up what was printed between the last read and the end.
    read_events();
    // An updater ended by a signal has no exit code of its own and is reported as -1.
    run_.exit_code = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    return run_;
}

} // namespace velqa::test
