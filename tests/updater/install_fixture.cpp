/*
 * Sets up a throwaway installation, has the updater check, download and install signed releases
 * into it, and watches which programs start. The source and its key are made once per suite, while
 * the installation, cache and scratch folders are new for each test. A test usually calls stage()
 * for a transaction, starts the installed program, and passes both to the updater through
 * apply_arguments(). The marker path set in environment() ties the rest together: started programs
 * add their lines to that file, and starts(), wait_for_start() and the clean-up read it.
 */
#include "tests/updater/install_fixture.h"

#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <csignal>
#include <cstdio>
#include <sys/types.h>

namespace velqa::test {

namespace {

// Bounds each single wait for a program to start, print or end, in milliseconds.
constexpr int kStartLimitMs = 30000;

// A file that is missing, unreadable or not a JSON object gives an empty object, so a test fails
// on the value it looks up.
QJsonObject read_json(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

UpdateSource* UpdaterInstall::source_ = nullptr;
QString UpdaterInstall::key_;

QByteArray version_program(const QString& version)
{
    // "2.2.5" becomes tests/updater_version_2_2_5 in the build folder. The copy is needed because
    // replace() changes the string it is called on.
    return read_bytes(qEnvironmentVariable("VELQA_BINARY_DIR") + "/tests/updater_version_" +
                      QString(version).replace('.', '_'));
}

void UpdaterInstall::SetUpTestSuite()
{
    source_ = new UpdateSource();
    key_ = source_->make_key("release");
}

void UpdaterInstall::TearDownTestSuite()
{
    delete source_;
    source_ = nullptr;
}

void UpdaterInstall::SetUp()
{
    install_exe_ = install_.filePath("velqa");
    write_bytes(install_exe_, old_program_);
    // The program has to be executable to be started. put_installed() later copies these
    // permissions to its replacement.
    QFile::setPermissions(install_exe_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    cache_ = cache_dir_.filePath("updater");
    marker_ = scratch_.filePath("starts");
}

// The fixture's own children go first, through their QProcess. What is left was started by others
// and is known only from the marker file. Both must end before the temporary folders are removed
// with the fixture.
void UpdaterInstall::TearDown()
{
    for (auto& program : programs_)
        end(program.get());
    end_started_programs();
}

QProcessEnvironment UpdaterInstall::environment(const QProcessEnvironment& extra) const
{
    // The updater gets the public half of the key: x.pem becomes x.pub.pem, on a copy, since the
    // suite shares key_.
    QProcessEnvironment environment = source_->environment(QString(key_).replace(".pem", ".pub.pem"));
    environment.insert("VELQA_UPDATER_MARKER", marker_);
    // Inserted last, so an extra value replaces one of the same name set above.
    for (const QString& name : extra.keys())
        environment.insert(name, extra.value(name));
    return environment;
}

// Runs the updater twice, as the program would: the data of the "available" event goes unchanged
// into the release file that "download" reads. On failure it records a test failure and returns an
// empty string, so callers should check the result before using it.
QString UpdaterInstall::stage(const QString& tag, const QByteArray& executable, const QString& current)
{
    const SignedRelease release = make_signed_release(*source_, key_, tag, executable);
    source_->set_routes(routes_of(*source_, release, feed_of(release, assets_of(release))));
    const UpdaterRun check = run_updater(
        {"check", "--install-exe", install_exe_, "--current-version", current, "--variant", "lite"}, environment());
    const QJsonObject* available = check.last("available");
    EXPECT_NE(available, nullptr) << check.error_message().toStdString();
    // The expectation above does not leave the function, and the pointer is dereferenced below.
    if (available == nullptr)
        return {};
    const QString file = scratch_.filePath("release.json");
    write_bytes(file, QJsonDocument((*available)["data"].toObject()).toJson());
    const UpdaterRun download = run_updater({"download", "--install-exe", install_exe_, "--current-version", current,
                                             "--variant", "lite", "--release-file", file, "--cache-dir", cache_},
                                            environment());
    const QJsonObject* downloaded = download.last("downloaded");
    EXPECT_NE(downloaded, nullptr) << download.error_message().toStdString();
    return downloaded != nullptr ? (*downloaded)["transaction"].toString() : QString();
}

QProcess* UpdaterInstall::start_installed()
{
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(environment());
    program->start(install_exe_, {});
    EXPECT_TRUE(program->waitForStarted(kStartLimitMs));
    // A started process has not necessarily reached its own code; a line of output shows that it
    // has. The line stays unread for the test.
    EXPECT_TRUE(wait_until([&] { return program->canReadLine(); }, kStartLimitMs)) << "the program did not run";
    programs_.push_back(std::move(program));
    // The pointer stays valid when the vector grows, because only the owning pointers move. The
    // fixture keeps ownership.
    return programs_.back().get();
}

void UpdaterInstall::end(QProcess* program)
{
    // Lets TearDown() pass over programs that a test has already ended.
    if (program->state() == QProcess::NotRunning)
        return;
    program->terminate();
    if (!program->waitForFinished(kStartLimitMs)) {
        program->kill();
        program->waitForFinished(kStartLimitMs);
    }
}

QStringList UpdaterInstall::apply_arguments(const QString& transaction, const QString& current, qint64 parent_pid) const
{
    return {"apply",
            "--install-exe",
            install_exe_,
            "--current-version",
            current,
            "--variant",
            "lite",
            "--transaction",
            transaction,
            "--parent-pid",
            QString::number(parent_pid),
            "--cache-dir",
            cache_};
}

QByteArray UpdaterInstall::control_line(const QString& transaction, const char* command)
{
    // The compact form has no line breaks, so the added newline ends exactly one command.
    const QJsonObject line{{"protocol", 1}, {"transaction", transaction}, {"command", command}};
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n";
}

QJsonObject UpdaterInstall::wait_for_result(const QString& worker, int limit_ms) const
{
    const QString path = worker_folder(worker) + "/result.json";
    // If the time runs out, the failure is recorded and the read below gives an empty object.
    EXPECT_TRUE(wait_until([&] { return QFileInfo::exists(path); }, limit_ms)) << "the worker left no result";
    return read_json(path);
}

QJsonObject UpdaterInstall::journal(const QString& attempt) const
{
    return read_json(attempt_folder(attempt) + "/journal.json");
}

QStringList UpdaterInstall::attempts() const
{
    // Hidden is needed to list names that start with a dot. Without a journal folder the list is
    // empty.
    return QDir(journal_folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

QStringList UpdaterInstall::starts() const
{
    QFile file(marker_);
    // No marker file means that nothing has started yet.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Take known from starts().size() before the step that should start the program. With known 1 and
// the lines "2.2.5 41" and "2.3.0 57", only the second is looked at. The space after the version
// keeps "2.3.0" from matching "2.3.01".
bool UpdaterInstall::wait_for_start(const QString& version, qsizetype known) const
{
    return wait_until(
        [&] {
            const QStringList lines = starts();
            for (qsizetype at = known; at < lines.size(); ++at) {
                if (lines[at].startsWith(version + " "))
                    return true;
            }
            return false;
        },
        kStartLimitMs);
}

void UpdaterInstall::put_installed(const QByteArray& bytes)
{
    // Written aside and then renamed, so the path holds either the old or the new program in full,
    // and one that is running keeps its own file. The permissions are set before the rename for
    // the same reason.
    const QString file = scratch_.filePath("installed");
    write_bytes(file, bytes);
    QFile::setPermissions(file, QFile::permissions(install_exe_));
    ASSERT_EQ(::rename(file.toLocal8Bit().constData(), install_exe_.toLocal8Bit().constData()), 0);
}

void UpdaterInstall::end_started_programs()
{
    const auto runs_installation = [this](pid_t pid) {
        // Linux adds " (deleted)" to this link once the file is replaced, so the folder is
        // compared and not the whole path. The slash keeps out folders whose names merely begin
        // alike. For an ended process the target is empty.
        return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).startsWith(install_.path() + "/");
    };
    std::vector<pid_t> ended;
    for (const QString& line : starts()) {
        // The second field of "2.3.0 57" is 57. A malformed line gives 0, which must not reach
        // kill(), where 0 means the whole process group.
        const pid_t pid = line.section(' ', 1, 1).toInt();
        // Only while that id still runs a program of this installation: an ended one's id may
        // have passed to another process.
        if (pid > 0 && runs_installation(pid) && ::kill(pid, SIGTERM) == 0)
            ended.push_back(pid);
    }
    // These need not be children of the test, so it watches /proc and does not wait on them as a
    // parent would.
    for (const pid_t pid : ended)
        EXPECT_TRUE(wait_until([&] { return !runs_installation(pid); }, kStartLimitMs)) << pid;
}

QString UpdaterInstall::installed_version_output()
{
    // Started without environment(), so the fixture passes it no marker path.
    QProcess program;
    program.start(install_exe_, {});
    EXPECT_TRUE(program.waitForStarted(kStartLimitMs));
    EXPECT_TRUE(wait_until([&] { return program.canReadLine(); }, kStartLimitMs))
        << "the installed program did not run";
    const QString version = QString::fromLatin1(program.readLine()).trimmed();
    program.terminate();
    program.waitForFinished(kStartLimitMs);
    return version;
}

} // namespace velqa::test
