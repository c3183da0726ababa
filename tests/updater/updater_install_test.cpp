// Installing a downloaded release: the hand-over from the running program to the worker, the
// replacement and restart, and every refusal that must leave the installed program as it was.
#include "tests/support/print_qstring.h"
#include "tests/support/wait_until.h"
#include "tests/updater/install_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace velqa::test {
namespace {

// Staged by each test below as the new release, against "2.2.5" as the installed version; the
// program started afterwards reports it without the "v", as "2.3.0".
const QString kTagUpdaterInstall = QStringLiteral("v2.3.0");

// A snapshot for proving that a refusal changed nothing. The folder listing catches a stray
// temporary file, and the modification time catches a rewrite with the same bytes.
struct FileState {
    QByteArray bytes;
    unsigned mode = 0;
    qint64 modified_ns = 0;
    QStringList folder;
    // Compares member by member, so one differing field, even only the time, makes two snapshots
    // unequal.
    bool operator==(const FileState&) const = default;
};

// Helpers for the two halves of a hand-over: until_ready() stops at the point where a test can
// still interfere, and go() lets the launcher finish. After that the worker is on its own and is
// followed through its result, journal and attempt folder, all found by the identifier that
// until_ready() returns.
class InstallHandOver : public UpdaterInstall {
  protected:
    FileState installation() const
    {
        // Zeroed because the return value of stat is not looked at: if the program is missing,
        // mode and time read as 0 and the byte comparison shows the loss.
        struct stat info {};
        ::stat(install_exe_.toLocal8Bit().constData(), &info);
        // The mask drops the file type and keeps the permission bits, so a regular file's 0100755
        // becomes 0755. The time joins seconds and nanoseconds in one number: 1 s and 5 ns give
        // 1000000005.
        return {read_bytes(install_exe_), static_cast<unsigned>(info.st_mode & 07777),
                info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec,
                QDir(install_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)};
    }

    // "apply" up to "ready"; the worker's identifier back.
    QString until_ready(RunningUpdater& apply)
    {
        // Not fatal, since the function returns a value: without "ready" the failure is recorded
        // and an empty identifier comes back.
        EXPECT_TRUE(apply.wait_for_event("ready"));
        const QJsonObject* ready = apply.event("ready");
        return ready != nullptr ? (*ready)["data"]["worker"].toString() : QString();
    }

    // After "ready": "go" up to "handed_off" and the launcher's end.
    void go(RunningUpdater& apply, const QString& transaction)
    {
        apply.write(control_line(transaction, "go"));
        EXPECT_TRUE(apply.wait_for_event("handed_off"));
        // The launcher's exit code 0 only says that the hand-over worked. Whether the replacement
        // did is known later, from wait_for_result().
        const UpdaterRun run = apply.finish();
        EXPECT_EQ(run.exit_code, 0) << run.error_message().toStdString();
    }
};

// The full path in its order: the program asks and keeps running, "go" hands over, the program
// ends, and only then is its file replaced and the new version started.
TEST_F(InstallHandOver, InstallsTheSignedReleaseAndStartsIt)
{
    const QString transaction = stage(kTagUpdaterInstall, new_program_, "2.2.5");
    QProcess* asking = start_installed();
    RunningUpdater apply(apply_arguments(transaction, "2.2.5", asking->processId()), environment());
    const QString worker = until_ready(apply);
    EXPECT_EQ(installation().bytes, old_program_) << "nothing is replaced before the hand-over";
    apply.write(control_line(transaction, "go"));
    ASSERT_TRUE(apply.wait_for_event("handed_off"));
    const UpdaterRun run = apply.finish();
    EXPECT_EQ(run.exit_code, 0);
    // "handed_off" must name the same worker as "ready" and the path of its result file, which is
    // what is left to follow once the launcher has gone.
    const QJsonObject handed = (*run.last("handed_off"))["data"].toObject();
    EXPECT_EQ(handed["worker"].toString(), worker);
    EXPECT_EQ(handed["result"].toString(), worker_folder(worker) + "/result.json");

    // Counted before the old program ends, because the restart may come at any moment after that;
    // a later count could already include it.
    const qsizetype known = starts().size();
    end(asking);
    // The whole object is compared, so a result that also carried a code or a message would fail.
    EXPECT_EQ(wait_for_result(worker), QJsonObject({{"event", "complete"}}));
    EXPECT_TRUE(wait_for_start("2.3.0", known));
    const FileState installed = installation();
    EXPECT_EQ(installed.bytes, new_program_);
    EXPECT_EQ(installed.mode, 0755u);
    EXPECT_EQ(attempts(), QStringList()) << "the finished attempt is cleaned";
    EXPECT_FALSE(QFileInfo::exists(transaction_folder(transaction)));
    end_started_programs();
    EXPECT_EQ(installed_version_output(), "2.3.0");
}

// Each row breaks one thing in an otherwise valid request, and all are refused by the launcher
// itself, with exit code 1 and no worker to wait for.
TEST_F(InstallHandOver, RefusesAnotherCallerAndATransactionThatIsNotThisInstallations)
{
    const QString transaction = stage(kTagUpdaterInstall, new_program_, "2.2.5");
    QProcess* asking = start_installed();
    QProcess other;
    // A live process of a different program, so this refusal depends on which program the pid
    // belongs to and not on the pid being unused.
    other.start(qEnvironmentVariable("VELQA_BINARY_DIR") + "/tests/updater_version_2_3_0", {});
    ASSERT_TRUE(other.waitForStarted());
    const FileState before = installation();

    struct Case {
        const char* what;
        QStringList arguments;
        const char* code;
        const char* message;
    };
    QStringList wrong_version = apply_arguments(transaction, "2.2.4", asking->processId());
    // The 0 is only a place-holder; the value after "--parent-pid" is replaced below. "12a" starts
    // with digits, so a parser that stopped at the first letter would accept it as 12.
    QStringList bad_pid = apply_arguments(transaction, "2.2.5", 0);
    bad_pid[bad_pid.indexOf("--parent-pid") + 1] = "12a";
    const Case cases[] = {
        {"another program's pid", apply_arguments(transaction, "2.2.5", other.processId()), "process",
         "调用进程不属于当前主程序"},
        {"a pid that is no number", bad_pid, "arguments", "进程号无效"},
        {"another installed version", wrong_version, "version", "下载结果不属于当前安装或版本"},
        {"no transaction identifier", apply_arguments("../elsewhere", "2.2.5", asking->processId()), "path",
         "无效事务标识"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const UpdaterRun run = run_updater(row.arguments, environment());
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.error_code(), row.code);
        EXPECT_EQ(run.error_message(), QString::fromUtf8(row.message));
        // One snapshot from before the loop serves every row, so a change made by an early row
        // would also show in the later ones.
        EXPECT_EQ(installation(), before) << "the installation folder is untouched";
    }
    other.kill();
    other.waitForFinished();
}

// The application speaks English here: the worker's result does too (the rest of these runs name no
// language and keep the Chinese).
TEST_F(InstallHandOver, GivesUpWhenTheProgramIsStartedAgainDuringTheWait)
{
    const QString transaction = stage(kTagUpdaterInstall, new_program_, "2.2.5");
    QProcess* asking = start_installed();
    RunningUpdater apply(apply_arguments(transaction, "2.2.5", asking->processId()) + QStringList{"--language", "en"},
                         environment());
    const QString worker = until_ready(apply);
    go(apply, transaction);
    // Must come before end(asking): with no instance left running, the worker would be free to
    // replace the file and the case would not arise.
    start_installed(); // the user opens it again before the first one has ended
    end(asking);
    const QJsonObject result = wait_for_result(worker);
    EXPECT_EQ(result["code"].toString(), "file_in_use");
    EXPECT_EQ(result["message"].toString(), "The application was opened again; the replacement was cancelled");
    EXPECT_EQ(journal(worker)["phase"].toString(), "recovered");
    EXPECT_EQ(read_bytes(install_exe_), old_program_);
    // The two are the program that asked and the one opened by hand above.
    EXPECT_EQ(starts().size(), 2) << "no further instance is started while one runs";
}

TEST_F(InstallHandOver, NoGoInTimeRollsBack)
{
    const QString transaction = stage(kTagUpdaterInstall, new_program_, "2.2.5");
    QProcess* asking = start_installed();
    RunningUpdater apply(apply_arguments(transaction, "2.2.5", asking->processId()), environment());
    const QString worker = until_ready(apply);
    // The launcher neither says "go" nor ends nor gives up: only the worker's own limit is left.
    ASSERT_EQ(::kill(static_cast<pid_t>(apply.process_id()), SIGSTOP), 0);
    // Read while the launcher is still stopped, so the cancellation cannot come from anything the
    // launcher does. The larger limit leaves the worker's own wait time to run out.
    const QJsonObject result = wait_for_result(worker, 100000);
    ::kill(static_cast<pid_t>(apply.process_id()), SIGCONT);
    EXPECT_EQ(result["code"].toString(), "cancelled");
    EXPECT_EQ(journal(worker)["phase"].toString(), "recovered");
    EXPECT_EQ(read_bytes(install_exe_), old_program_);
}

// The file is swapped at two moments, before "apply" and between "ready" and "go". In some rows
// the hash recorded beside it is changed to match, so comparing the file with that record alone
// would not notice.
TEST_F(InstallHandOver, AStagedOrCopiedFileSwappedAfterItsCheckIsRefused)
{
    const QByteArray other = new_program_ + "tampered";
    // Puts the swapped program's hash wherever the text holds the signed one's; a file without
    // that hash is written back as it was.
    const auto swap_hash = [&](const QString& path) {
        QByteArray text = read_bytes(path);
        text.replace(sha256_hex(new_program_).toLatin1(), sha256_hex(other).toLatin1());
        write_bytes(path, text);
    };
    // Before "apply", in the transaction folder: refused before the hand-over.
    struct Staged {
        const char* what;
        std::function<void(const QString& folder)> swap;
        const char* code;
        const char* message;
    };
    // The last row leaves prepared.json alone and still expects "signature", not "worker": the
    // manifest's signature is checked before app.exe is compared with the download's record.
    const Staged staged[] = {
        {"app.exe swapped", [&](const QString& folder) { write_bytes(folder + "/app.exe", other); }, "worker",
         "下载结果已改变"},
        {"app.exe and the download's record of it swapped",
         [&](const QString& folder) {
             write_bytes(folder + "/app.exe", other);
             swap_hash(folder + "/prepared.json");
         },
         "worker", "下载结果已改变"},
        {"app.exe and its manifest swapped",
         [&](const QString& folder) {
             write_bytes(folder + "/app.exe", other);
             swap_hash(folder + "/manifest.json");
         },
         "signature", "更新包签名无效"},
    };
    for (const Staged& row : staged) {
        SCOPED_TRACE(row.what);
        const QString transaction = stage(kTagUpdaterInstall, new_program_, "2.2.5");
        row.swap(transaction_folder(transaction));
        QProcess* asking = start_installed();
        const UpdaterRun run = run_updater(apply_arguments(transaction, "2.2.5", asking->processId()), environment());
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.error_code(), row.code);
        EXPECT_EQ(run.error_message(), QString::fromUtf8(row.message));
        EXPECT_EQ(read_bytes(install_exe_), old_program_);
        // Ended in each row, so that the next one begins with no instance running.
        end(asking);
    }

    // After "ready", in the attempt folder: the worker refuses to move it into place.
    const std::function<void(const QString&)> copied[] = {
        [&](const QString& folder) { write_bytes(folder + "/new.exe", other); },
        [&](const QString& folder) {
            // The journal now agrees with the swapped copy, yet the same "conflict" is expected as
            // without this step.
            write_bytes(folder + "/new.exe", other);
            swap_hash(folder + "/journal.json");
        },
    };
    for (const auto& swap : copied) {
        const QString transaction = stage(kTagUpdaterInstall, new_program_, "2.2.5");
        QProcess* asking = start_installed();
        RunningUpdater apply(apply_arguments(transaction, "2.2.5", asking->processId()), environment());
        const QString worker = until_ready(apply);
        // At "ready" the copy exists in the attempt folder and nothing has been moved yet, which
        // makes this the last point for a swap before the hand-over.
        swap(attempt_folder(worker));
        go(apply, transaction);
        const qsizetype known = starts().size();
        end(asking);
        const QJsonObject result = wait_for_result(worker);
        EXPECT_EQ(result["code"].toString(), "conflict");
        EXPECT_EQ(result["message"].toString(), "主程序或事务内容已改变");
        EXPECT_EQ(journal(worker)["phase"].toString(), "recovered");
        EXPECT_EQ(read_bytes(install_exe_), old_program_);
        EXPECT_TRUE(wait_for_start("2.2.5", known)) << "the program that was quit for nothing is started again";
        end_started_programs();
    }
}

// Neither the replacement nor the roll-back may overwrite a file that is not the one the attempt
// began with. The old program then survives only as backup.exe, which must outlast a later
// "recover" too.
TEST_F(InstallHandOver, AProgramChangedByAnotherAfterPreparingKeepsItsBackup)
{
    const QString transaction = stage(kTagUpdaterInstall, new_program_, "2.2.5");
    QProcess* asking = start_installed();
    RunningUpdater apply(apply_arguments(transaction, "2.2.5", asking->processId()), environment());
    const QString worker = until_ready(apply);
    go(apply, transaction);
    // Another program puts its own file in place while the installed one still runs.
    const QByteArray foreign = "#!/bin/sh\nexit 0\n";
    write_bytes(scratch_.filePath("foreign"), foreign);
    // A rename gives the name to a new file and leaves the running program its old one; writing
    // into a running executable is refused by Linux. Both paths must lie on one file system, or
    // rename fails and the test stops here.
    ASSERT_EQ(::rename(scratch_.filePath("foreign").toLocal8Bit().constData(), install_exe_.toLocal8Bit().constData()),
              0);
    end(asking);
    const QJsonObject result = wait_for_result(worker);
    EXPECT_EQ(result["code"].toString(), "conflict");
    EXPECT_EQ(result["message"].toString(), "主程序或事务内容已改变");
    EXPECT_EQ(journal(worker)["phase"].toString(), "prepared") << "the roll-back refuses as well";
    EXPECT_EQ(read_bytes(attempt_folder(worker) + "/backup.exe"), old_program_);
    EXPECT_EQ(read_bytes(install_exe_), foreign);

    // "--transaction" takes the worker's identifier here, not that of the download.
    const UpdaterRun recover =
        run_updater({"recover", "--install-exe", install_exe_, "--transaction", worker}, environment());
    EXPECT_EQ(recover.error_code(), "conflict");
    EXPECT_EQ(recover.error_message(), "主程序被外部修改，保留备份供手动恢复");
    EXPECT_EQ(read_bytes(attempt_folder(worker) + "/backup.exe"), old_program_);
}

TEST_F(InstallHandOver, ASecondInstallationWhileOneRunsIsBusy)
{
    const QString first = stage(kTagUpdaterInstall, new_program_, "2.2.5");
    // A transaction of its own, so that "busy" concerns the installation and not the reuse of one
    // download.
    const QString second = stage(kTagUpdaterInstall, new_program_, "2.2.5");
    QProcess* asking = start_installed();
    RunningUpdater running(apply_arguments(first, "2.2.5", asking->processId()), environment());
    const QString worker = until_ready(running);

    const UpdaterRun busy = run_updater(apply_arguments(second, "2.2.5", asking->processId()), environment());
    EXPECT_EQ(busy.error_code(), "worker");
    EXPECT_EQ(busy.error_message(), "已有更新或恢复正在进行");
    // "cancel" in place of "go" ends both sides: the launcher reports "cancelled" itself, and the
    // worker writes the same code as its result.
    running.write(control_line(first, "cancel"));
    EXPECT_EQ(running.finish().error_code(), "cancelled");
    EXPECT_EQ(wait_for_result(worker)["code"].toString(), "cancelled");
    EXPECT_EQ(journal(worker)["phase"].toString(), "recovered");

    // A lock held by any other program, flock(1) here, is busy as well.
    QProcess holder;
    // The shell runs only once flock has the lock, so the line "held" proves it is taken; cat then
    // keeps it until its input closes.
    holder.start("flock", {journal_folder() + "/lock", "sh", "-c", "echo held; exec cat"});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(wait_until([&] { return holder.canReadLine(); }));
    const UpdaterRun held = run_updater(apply_arguments(second, "2.2.5", asking->processId()), environment());
    EXPECT_EQ(held.error_code(), "worker");
    EXPECT_EQ(held.error_message(), "已有更新或恢复正在进行");
    // Ends cat and with it the lock; without this the wait below would run into its time limit.
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished());
    EXPECT_EQ(read_bytes(install_exe_), old_program_);
}

} // namespace
} // namespace velqa::test
