// An installation ended with SIGKILL at every step of its journal and part way through its
// copies: afterwards "recover", or the next installation, leaves a program that is byte for byte
// one of the two releases and starts, and the next installation goes through.
#include "tests/support/print_qstring.h"
#include "tests/support/wait_until.h"
#include "tests/updater/install_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <csignal>

namespace velqa::test {
namespace {

enum class Then { recover, next_update };

struct CrashPoint {
    QString point;
    bool after_go; // reached only once the program has been told to go and has ended
    Then then;
};

class InstallCrash : public UpdaterInstall {
  protected:
    // Runs an installation of 2.3.0 that the test build stops at point, and ends its worker
    // there; the worker's identifier back.
    QString crash_at(const CrashPoint& crash)
    {
        const QString transaction = stage("v2.3.0", new_program_, "2.2.5");
        QProcess* asking = start_installed();
        const QString paused = scratch_.filePath("paused.json");
        QFile::remove(paused);
        QProcessEnvironment pause;
        pause.insert("VELQA_UPDATER_TEST_PAUSE", crash.point);
        pause.insert("VELQA_UPDATER_TEST_PAUSED", paused);
        RunningUpdater apply(apply_arguments(transaction, "2.2.5", asking->processId()), environment(pause));
        if (crash.after_go) {
            EXPECT_TRUE(apply.wait_for_event("ready"));
            apply.write(control_line(transaction, "go"));
            EXPECT_TRUE(apply.wait_for_event("handed_off"));
            end(asking);
        }
        EXPECT_TRUE(wait_until([&] { return QFileInfo::exists(paused); }, 60000)) << "never reached the point";
        const QJsonObject stopped = QJsonDocument::fromJson(read_bytes(paused)).object();
        EXPECT_EQ(stopped["point"].toString(), crash.point);
        const pid_t worker = stopped["pid"].toInt();
        EXPECT_GT(worker, 0);
        if (worker > 0) {
            ::kill(worker, SIGKILL);
            // The signal is sent, not yet acted on: only once the worker has died are its locks
            // released, and a recovery started before that finds the installation still busy.
            const QString exe = QStringLiteral("/proc/%1/exe").arg(worker);
            EXPECT_TRUE(wait_until([&] { return QFile::symLinkTarget(exe).isEmpty(); }, 60000))
                << "the worker outlived SIGKILL";
        }
        end(asking);
        const QStringList found = attempts();
        EXPECT_EQ(found.size(), 1) << found.join(QLatin1Char(' ')).toStdString();
        // Whatever the worker had started is ended too, as a user would before "recover".
        end_started_programs();
        return found.value(0);
    }

    // The installed program is one of the two releases, whole, and starts.
    void expect_a_whole_release()
    {
        const QByteArray installed = read_bytes(install_exe_);
        EXPECT_TRUE(installed == old_program_ || installed == new_program_) << "a broken program is in place";
        const QString version = installed_version_output();
        EXPECT_TRUE(version == "2.2.5" || version == "2.3.0") << version.toStdString();
    }

    // The attempt's backup is there as long as the attempt is unfinished.
    void expect_backup_kept(const QString& attempt)
    {
        const QString phase = journal(attempt)["phase"].toString();
        if (phase == "prepared" || phase == "replacing" || phase == "replaced") {
            EXPECT_EQ(read_bytes(attempt_folder(attempt) + "/backup.exe"), old_program_) << phase.toStdString();
        }
    }

    // An installation of a later release from whatever is installed now goes all the way.
    void expect_next_update_installs()
    {
        const bool newer = read_bytes(install_exe_) == new_program_;
        const QString current = newer ? "2.3.0" : "2.2.5";
        const QByteArray later = new_program_ + QByteArray("\n2.4.0\n");
        const QString transaction = stage("v2.4.0", later, current);
        QProcess* asking = start_installed();
        RunningUpdater apply(apply_arguments(transaction, current, asking->processId()), environment());
        ASSERT_TRUE(apply.wait_for_event("ready")) << apply.finish().error_message().toStdString();
        const QString worker = (*apply.event("ready"))["data"]["worker"].toString();
        apply.write(control_line(transaction, "go"));
        ASSERT_TRUE(apply.wait_for_event("handed_off"));
        apply.finish();
        end(asking);
        EXPECT_EQ(wait_for_result(worker), QJsonObject({{"event", "complete"}}));
        EXPECT_EQ(read_bytes(install_exe_), later);
        EXPECT_EQ(attempts(), QStringList()) << "the broken-off attempt is gone with the finished one";
    }
};

TEST_F(InstallCrash, EveryMomentLeavesAWholeStartableProgram)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("copy offsets drawn with seed " + std::to_string(seed));
    QRandomGenerator draw(seed);
    const auto inside = [&](qsizetype size) { return QString::number(1 + draw.bounded(int(size - 1))); };

    const CrashPoint points[] = {
        {"preparing", false, Then::recover},
        {"preparing", false, Then::next_update},
        {"copy:backup.exe:" + inside(old_program_.size()), false, Then::recover},
        {"copy:new.exe:" + inside(new_program_.size()), false, Then::next_update},
        {"prepared", false, Then::recover},
        {"prepared", false, Then::next_update},
        {"replacing", true, Then::recover},
        {"replacing", true, Then::next_update},
        {"renamed", true, Then::recover},
        {"renamed", true, Then::next_update},
        {"replaced", true, Then::recover},
        {"replaced", true, Then::next_update},
        {"complete", true, Then::recover},
        {"complete", true, Then::next_update},
    };
    for (const CrashPoint& crash : points) {
        SCOPED_TRACE(
            (crash.point + (crash.then == Then::recover ? " then recover" : " then the next update")).toStdString());
        const QString attempt = crash_at(crash);
        expect_backup_kept(attempt);
        if (crash.then == Then::recover) {
            const UpdaterRun run =
                run_updater({"recover", "--install-exe", install_exe_, "--transaction", attempt}, environment());
            EXPECT_EQ(run.exit_code, 0) << run.error_message().toStdString();
            EXPECT_NE(run.last("recovered"), nullptr);
            expect_a_whole_release();
        } else {
            expect_a_whole_release();
        }
        expect_next_update_installs();
        end_started_programs();
        // The next row starts from the old release again.
        put_installed(old_program_);
    }
}

TEST_F(InstallCrash, ARestoreBrokenOffIsFinishedByTheNextRecovery)
{
    const QString attempt = crash_at({"renamed", true, Then::recover});
    ASSERT_EQ(read_bytes(install_exe_), new_program_);
    const QString paused = scratch_.filePath("paused-restore.json");
    QProcessEnvironment pause;
    pause.insert("VELQA_UPDATER_TEST_PAUSE", "copy:restore-:" + QString::number(old_program_.size() / 2));
    pause.insert("VELQA_UPDATER_TEST_PAUSED", paused);
    RunningUpdater recover({"recover", "--install-exe", install_exe_, "--transaction", attempt}, environment(pause));
    ASSERT_TRUE(wait_until([&] { return QFileInfo::exists(paused); }, 60000));
    ::kill(static_cast<pid_t>(recover.process_id()), SIGKILL);
    recover.finish();
    EXPECT_EQ(read_bytes(install_exe_), new_program_) << "the half-written copy never took the program's place";

    const UpdaterRun again =
        run_updater({"recover", "--install-exe", install_exe_, "--transaction", attempt}, environment());
    EXPECT_EQ(again.exit_code, 0) << again.error_message().toStdString();
    EXPECT_EQ(read_bytes(install_exe_), old_program_);
    EXPECT_EQ(journal(attempt)["phase"].toString(), "recovered");
    expect_next_update_installs();
}

TEST_F(InstallCrash, ADamagedBackupIsNotRestored)
{
    const QString attempt = crash_at({"renamed", true, Then::recover});
    write_bytes(attempt_folder(attempt) + "/backup.exe", "damaged");
    const UpdaterRun run =
        run_updater({"recover", "--install-exe", install_exe_, "--transaction", attempt}, environment());
    EXPECT_EQ(run.error_code(), "recovery_failed");
    EXPECT_EQ(run.error_message(), "备份损坏，保留事务记录");
    EXPECT_EQ(read_bytes(install_exe_), new_program_);
    EXPECT_EQ(journal(attempt)["phase"].toString(), "replacing");
    EXPECT_TRUE(QFileInfo::exists(attempt_folder(attempt) + "/backup.exe"));

    // And the next installation cannot go past it either.
    const QString transaction = stage("v2.4.0", new_program_ + "\n", "2.3.0");
    QProcess* asking = start_installed();
    const UpdaterRun blocked = run_updater(apply_arguments(transaction, "2.3.0", asking->processId()), environment());
    EXPECT_EQ(blocked.error_code(), "worker");
    EXPECT_TRUE(blocked.error_message().startsWith("请先恢复未完成事务 ")) << blocked.error_message().toStdString();
    const UpdaterRun running =
        run_updater({"recover", "--install-exe", install_exe_, "--transaction", attempt}, environment());
    EXPECT_EQ(running.error_code(), "file_in_use");
    EXPECT_EQ(running.error_message(), "恢复前请关闭主程序");
}

} // namespace
} // namespace velqa::test
