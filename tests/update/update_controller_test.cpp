// The update controller over a scripted helper: the download the dialog asks for (its release
// file, progress and prepared transaction), failures and cancelling, which releases keep a
// prepared download, the silent download of the automatic updater, and the installation that
// follows: the application's blockers and preparation, the control line, the hand-over and the
// installation at start.
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/update/scripted_helper.h"
#include "ui/kit/buttons.h"
#include "update/handoff_record.h"
#include "update/prepared_update.h"
#include "update/update_controller.h"
#include "update/update_dialog.h"
#include "update/update_host.h"
#include "update/updater_cache.h"
#include "update/updater_process.h"

#include <QCoreApplication>

#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// Answers as the test sets it and counts the calls. The fields are read on every call, so a test
// can change an answer between two steps of one installation. An empty blocker means that nothing
// holds the update back.
class RecordingHost : public UpdateHost {
  public:
    QString update_blocker() override { return blocker; }
    UpdatePreparation prepare_for_update() override
    {
        ++preparations;
        return preparation;
    }
    void abort_update_preparation() override { ++aborts; }
    // The last step the tests see of a successful hand-over, so they wait for releases to reach 1
    // and expect 0 after a refusal.
    bool release_for_update() override
    {
        ++releases;
        return true;
    }
    QString blocker;
    UpdatePreparation preparation{true, {}};
    int aborts = 0;
    int preparations = 0;
    int releases = 0;
};

// The publication time is empty unless given. It does not decide whether two releases are the same
// asset, which lets a test open a running download again with a release that lacks it.
ReleaseInfo release(const QString& tag, const QString& published_at = {})
{
    ReleaseInfo info;
    info.tag_name = tag;
    info.title = "Velqa " + tag;
    info.asset_name = "velqa_lite-" + tag + "-x64.zip";
    info.arch = "x64";
    info.artifact = QJsonObject{{"size", 10}};
    info.published_at = published_at;
    info.update_available = true;
    return info;
}

// The helper copies its release file to the record, reports progress, then waits: for the file
// "go" from the test, after which it ends as told, or for a control line, which cancels it.
QByteArray download_script(const QByteArray& ending)
{
    // The first loop leaves the last argument, the transaction, in $last. Progress of 5 with a
    // total of 0 must do no harm, and 3 of 4 puts the bar at 75, which tests wait for. Standard
    // input is saved as descriptor 3 because a shell may give a background command an empty input.
    // The reader makes the cancel file after a line or at end of file, and cancel wins over go
    // when both exist. The final 9 of 4 exceeds the total, yet the bar must end at 100.
    return "for last in \"$@\"; do :; done\n"
           "prev=; for a in \"$@\"; do [ \"$prev\" = --release-file ] && cp \"$a\" \"$VELQA_HELPER_RECORD\"; prev=$a; "
           "done\n"
           "ev() { printf '{\"protocol\":1,\"event\":\"%s\",\"transaction\":\"%s\",\"data\":%s}\\n' \"$1\" \"$last\" "
           "\"$2\"; }\n"
           "ev started '{}'\n"
           "ev progress '{\"received\":5,\"total\":0}'\n"
           "ev progress '{\"received\":3,\"total\":4}'\n"
           "R=$VELQA_HELPER_RECORD\n"
           "exec 3<&0\n"
           "{ read line; : > \"$R.cancel\"; } <&3 > /dev/null 2>&1 &\n"
           "reader=$!\n"
           "while [ ! -e \"$R.go\" ] && [ ! -e \"$R.cancel\" ]; do sleep 0.02; done\n"
           "kill $reader 2> /dev/null\n"
           "[ -e \"$R.cancel\" ] && { ev error '{\"code\":\"cancelled\",\"message\":\"x\"}'; exit 1; }\n"
           "ev progress '{\"received\":9,\"total\":4}'\n" +
           ending;
}

// "apply" records its arguments, fails with $VELQA_TEST_APPLY_ERROR when set, or reports the
// worker ready, records the control line it gets and hands over on "go".
const QByteArray kApply =
    "R=$VELQA_HELPER_RECORD\n"
    "tx=; prev=; for a in \"$@\"; do [ \"$prev\" = --transaction ] && tx=$a; prev=$a; done\n"
    "if [ \"$1\" = apply ]; then\n"
    "  printf '%s\\n' \"$@\" > \"$R.apply\"\n"
    "  ap() { printf '{\"protocol\":1,\"event\":\"%s\",\"transaction\":\"%s\",\"data\":%s}\\n' \"$1\" \"$tx\" "
    "\"$2\"; }\n"
    "  [ -n \"$VELQA_TEST_APPLY_ERROR\" ] && { ap error \"{\\\"code\\\":\\\"$VELQA_TEST_APPLY_ERROR\\\","
    "\\\"message\\\":\\\"x\\\"}\"; exit 1; }\n"
    "  ap ready '{\"worker\":\"w\"}'\n"
    "  read line; printf '%s\\n' \"$line\" > \"$R.control\"\n"
    "  case \"$line\" in *'\"go\"'*) ap handed_off \"{\\\"worker\\\":\\\"w\\\",\\\"result\\\":\\\"$R.result\\\"}\"; "
    "exit 0;; esac\n"
    "  ap error '{\"code\":\"cancelled\",\"message\":\"x\"}'; exit 1\n"
    "fi\n";

// Works only as the ending of download_script, which defines ev and $last. The package is put in
// place before downloaded is reported, so it exists by the time the controller hears of it.
const QByteArray kFinish = "mkdir -p \"$VELQA_CACHE_ROOT/$last\"; : > \"$VELQA_CACHE_ROOT/$last/app.exe\"\n"
                           "ev downloaded '{}'\n";
// The dialog shows its own text for the code "network"; this message is deliberately different, so
// showing it instead would fail the comparison.
const QByteArray kFailure = "ev error '{\"code\":\"network\",\"message\":\"断开\"}'\nexit 1\n";

// Gives each test its own sandbox, host and controller. The helper script works in a separate
// process, so the test steers it through files beside its record and through environment
// variables.
class ControllerTest : public ::testing::Test {
  protected:
    // The script needs the cache root to place its package, and a child process inherits the
    // variable. The sandbox is a member and already exists here, so this is the sandbox's root.
    void SetUp() override { qputenv("VELQA_CACHE_ROOT", QFile::encodeName(updater_cache_root())); }
    void TearDown() override { qunsetenv("VELQA_CACHE_ROOT"); }
    // Creates the file the script polls for. It stays until removed, so it may be made before the
    // script looks, and a later download with the same helper would not wait at all.
    void let_finish(const ScriptedHelper& helper) { write_bytes(helper.record_path() + ".go"); }
    static void write_bytes(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
    }
    // Waits for the helper's process to end and gives false if it does not end in time, so callers
    // have to assert the result.
    bool idle()
    {
        return wait_until([this] { return !controller.updater()->is_running(); });
    }
    QDir root() const { return QDir(updater_cache_root()); }
    // A file that cannot be opened reads as empty, which lets a test treat a missing record as
    // "the script did not write it".
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Downloads release through the dialog up to the installation the download leads to.
    UpdateDialog* download_through_dialog(UpdateController& through, ScriptedHelper& helper, const QString& tag)
    {
        // Emitting the signal stands in for a click on the button. The controller is a parameter
        // because some tests use a fresh one instead of the fixture's.
        through.show_release(release(tag));
        UpdateDialog* dialog = through.dialog();
        emit dialog->update_requested();
        let_finish(helper);
        return dialog;
    }
    // A prepared download of v2.3.0 as an earlier run left it.
    PreparedUpdate prepared_folder()
    {
        // Each call makes a new identifier, so several prepared folders can lie side by side. The
        // folder holds the package only; the release is passed along in the returned value.
        const QString id = new_update_identifier();
        root().mkpath(id);
        write_bytes(root().filePath(id + "/app.exe"));
        return PreparedUpdate{id, root().filePath(id), release("v2.3.0")};
    }

    // The order matters: members are destroyed from last to first, so the controller goes before
    // the host it points to, and both go before the sandbox folder.
    Sandbox sandbox;
    RecordingHost host;
    UpdateController controller{&host, nullptr};
};

TEST_F(ControllerTest, TheDialogDownloadsWithProgressAndKeepsThePreparedPackage)
{
    ScriptedHelper helper(download_script(kFinish));
    // The installation that follows the download is held back: the prepared package stays.
    host.blocker = "Finish capturing or saving before updating. The download has been kept.";
    controller.show_release(release("v2.3.0"));
    UpdateDialog* dialog = controller.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    emit dialog->update_requested();
    // Checked without waiting: the request starts the helper before the emit returns.
    ASSERT_TRUE(controller.updater()->is_running());
    EXPECT_EQ(dialog->status_label->text(), "Downloading update...");
    EXPECT_FALSE(dialog->update_button->isEnabled());
    // Reached at 3 of 4. The report before it has no total, so it cannot give this value. The
    // script then waits, which keeps the download running during the checks below.
    ASSERT_TRUE(wait_until([&] { return dialog->progress_bar->value() == 75; }));
    // The release file: the release's JSON form without an empty publication time.
    const QJsonObject file = QJsonDocument::fromJson(helper.record()).object();
    EXPECT_EQ(file.value("tag_name").toString(), "v2.3.0");
    EXPECT_EQ(file.value("artifact").toObject().value("size").toInt(), 10);
    EXPECT_FALSE(file.contains("published_at"));
    let_finish(helper);
    ASSERT_TRUE(idle());
    // The last report was 9 of 4, so the bar must not run past its end.
    EXPECT_EQ(dialog->progress_bar->value(), 100);
    EXPECT_TRUE(is_update_identifier(controller.transaction_id()));
    EXPECT_TRUE(root().exists(controller.transaction_id() + "/app.exe"));
    // The release file was needed only by the running helper. Neither the root nor the requests
    // folder may keep one.
    EXPECT_TRUE(root().entryList({"*.json"}, QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(root().filePath("requests")).isEmpty());
    EXPECT_TRUE(dialog->update_button->isEnabled());

    // The same release again raises the same dialog; a different one drops the prepared package.
    controller.show_release(release("v2.3.0"));
    EXPECT_EQ(controller.dialog(), dialog);
    // Remembered now, because showing another release clears the controller's transaction and the
    // folder must still be looked up afterwards.
    const QString prepared = controller.transaction_id();
    ReleaseInfo other_arch = release("v2.3.0");
    // Tag and asset name stay the same; a different arch alone makes it another package, and the
    // prepared one must go from the state and from disk.
    other_arch.arch = "arm64";
    controller.show_release(other_arch);
    EXPECT_TRUE(controller.transaction_id().isEmpty());
    EXPECT_FALSE(root().exists(prepared));
}

TEST_F(ControllerTest, AFailedOrCancelledDownloadLeavesNothingPrepared)
{
    struct Case {
        const char* name;
        QByteArray ending;
        bool cancel;
        QString status;
    };
    // The second helper ends with code 0 but never reports downloaded, which is a failure all the
    // same. The third would succeed if it were allowed to finish.
    const Case cases[] = {
        {"helper error", kFailure, false,
         "Update failed: Could not download the update. Check your network connection and try again."},
        {"exit without downloaded", "exit 0\n", false, "Update failed: Updater exited without a complete response"},
        {"cancelled", kFinish, true, "Update failed: Updater exited without a complete response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHelper helper(download_script(c.ending));
        // The position in the table gives the tag: v2.4.0, v2.5.0 and v2.6.0. Each round therefore
        // shows a new release and takes over nothing from the one before.
        controller.show_release(release(QStringLiteral("v2.%1.0").arg(&c - cases + 4)));
        UpdateDialog* dialog = controller.dialog();
        emit dialog->update_requested();
        // Makes sure the helper is in the middle of its download, so that closing the dialog meets
        // a running one.
        ASSERT_TRUE(wait_until([&] { return dialog->progress_bar->value() == 75; }));
        if (c.cancel) {
            // Closing the dialog is what cancels; the go file is never made in this case.
            dialog->close();
            EXPECT_FALSE(dialog->isVisible());
        } else {
            let_finish(helper);
        }
        ASSERT_TRUE(idle());
        EXPECT_TRUE(controller.transaction_id().isEmpty());
        // Only the two standing folders remain. A leftover transaction folder would appear in this
        // list, which entryList sorts by name.
        EXPECT_EQ(root().entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"helpers", "requests"}));
        if (!c.cancel) {
            EXPECT_EQ(dialog->status_label->text(), c.status);
        }
        EXPECT_TRUE(dialog->update_button->isEnabled());
        // The host lives through all rounds and its count is not reset, so only a lower bound is
        // checked.
        EXPECT_GE(host.aborts, 1);
    }
}

TEST_F(ControllerTest, ABackgroundDownloadReportsAndCanBecomeTheUsers)
{
    ScriptedHelper helper(download_script(kFinish));
    QSignalSpy finished(&controller, &UpdateController::background_download_finished);
    ASSERT_TRUE(controller.start_background_download(release("v2.3.0", "2026-12-01T00:00:00Z")));
    // Only one download runs at a time; a second request is refused and not queued.
    EXPECT_FALSE(controller.start_background_download(release("v2.3.0")));
    EXPECT_EQ(controller.dialog(), nullptr);
    ASSERT_TRUE(wait_until([&] { return !helper.record().isEmpty(); }));
    EXPECT_EQ(QJsonDocument::fromJson(helper.record()).object().value("published_at").toString(),
              "2026-12-01T00:00:00Z");
    // The user opens the same release meanwhile: the dialog shows the download under way.
    controller.show_release(release("v2.3.0"));
    // This release has no publication time, unlike the one being downloaded, and still counts as
    // the same.
    ASSERT_NE(controller.dialog(), nullptr);
    EXPECT_EQ(controller.dialog()->status_label->text(), "Downloading update...");
    EXPECT_FALSE(controller.dialog()->update_button->isEnabled());
    // Its installation follows without another click; held back here, it keeps the package.
    host.blocker = "Finish capturing or saving before updating. The download has been kept.";
    let_finish(helper);
    ASSERT_TRUE(idle());
    // The refused installation is reported in the dialog like any other failure, but the
    // downloaded package is kept.
    EXPECT_EQ(controller.dialog()->status_label->text(), "Update failed: " + host.blocker);
    EXPECT_EQ(finished.size(), 0); // it is the user's download now
    EXPECT_FALSE(controller.transaction_id().isEmpty());
    // A prepared package is not downloaded twice, nor while the dialog is open.
    EXPECT_FALSE(controller.start_background_download(release("v2.3.0")));
    controller.dialog()->close();

    helper.set(download_script(kFinish));
    // Without this the next run would find the old go file and not wait for the test.
    QFile::remove(helper.record_path() + ".go");
    ASSERT_TRUE(controller.start_background_download(release("v2.4.0")));
    let_finish(helper);
    ASSERT_TRUE(wait_until([&] { return finished.size() == 1; }));
    // The signal's first argument tells whether the download succeeded.
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    // The newer release has replaced v2.3.0 and the package prepared for it.
    EXPECT_EQ(controller.release()->tag_name, "v2.4.0");

    helper.set(download_script(kFailure));
    QFile::remove(helper.record_path() + ".go");
    ASSERT_TRUE(controller.start_background_download(release("v2.5.0")));
    let_finish(helper);
    ASSERT_TRUE(wait_until([&] { return finished.size() == 2; }));
    EXPECT_FALSE(finished.at(1).at(0).toBool());
    // After the failure nothing is prepared any more, not even the v2.4.0 package from the step
    // before.
    EXPECT_TRUE(controller.transaction_id().isEmpty());
}

TEST_F(ControllerTest, AFinishedDownloadInstallsAtOnceAndHandsOver)
{
    // One script serves both runs: the apply part exits before it reaches the rest, and any other
    // command falls through to the download.
    ScriptedHelper helper(kApply + download_script(kFinish));
    UpdateDialog* dialog = download_through_dialog(controller, helper, "v2.3.0");
    // Release comes at the end of the hand-over, so the files read below have been written by
    // then.
    ASSERT_TRUE(wait_until([&] { return host.releases == 1; }));
    const QString transaction = controller.transaction_id();
    ASSERT_TRUE(is_update_identifier(transaction));
    const QStringList arguments = QString::fromUtf8(read(helper.record_path() + ".apply")).split('\n');
    // Gives the line that follows an option. For a missing option indexOf gives -1, so the first
    // line, "apply", is returned and the comparison fails instead of reading outside the list.
    const auto after = [&](const char* name) { return arguments.value(arguments.indexOf(name) + 1); };
    EXPECT_EQ(arguments.first(), "apply");
    EXPECT_EQ(after("--transaction"), transaction);
    EXPECT_EQ(after("--parent-pid"), QString::number(QCoreApplication::applicationPid()));
    EXPECT_EQ(after("--failure-message"),
              "The update was not completed. The previous version and its recovery record were kept.");
    EXPECT_EQ(host.preparations, 1);
    // The whole object is compared, so the control line may carry no further fields.
    const QJsonObject control = QJsonDocument::fromJson(read(helper.record_path() + ".control")).object();
    EXPECT_EQ(control, (QJsonObject{{"protocol", 1}, {"transaction", transaction}, {"command", "go"}}));
    EXPECT_FALSE(dialog->isVisible());

    // Handed over, nothing cancels or starts any more.
    controller.cancel();
    emit dialog->update_requested();
    EXPECT_FALSE(controller.updater()->is_running());
    EXPECT_FALSE(controller.start_background_download(release("v2.4.0")));
    EXPECT_EQ(controller.transaction_id(), transaction);

    // The next start learns from the worker's result how the installation went, once.
    EXPECT_EQ(take_handoff_result().state, HandoffState::pending);
    QFile result(helper.record_path() + ".result");
    ASSERT_TRUE(result.open(QIODevice::WriteOnly));
    result.write(R"({"event":"error","code":"exit_timeout","message":"原程序尚未退出，取消升级"})");
    result.close();
    const HandoffResult taken = take_handoff_result();
    EXPECT_EQ(taken.state, HandoffState::failed);
    EXPECT_EQ(taken.failure.code, "exit_timeout");
    // A final result is given once; the failed read above has cleared the record.
    EXPECT_EQ(take_handoff_result().state, HandoffState::none);
}

TEST_F(ControllerTest, AnInstallationTheApplicationRefusesKeepsTheDownload)
{
    struct Case {
        const char* name;
        QString blocker;
        UpdatePreparation preparation;
        QString status;
        bool started;
    };
    const QString recording =
        "Finish recording or scrolling and close that window before updating. The download has been kept.";
    // The started column separates the two kinds of refusal. A blocker is asked before the helper
    // runs, so apply is never called. The preparation comes after the worker has reported ready,
    // so by then the helper is running and has to be told to stop. A failure without a reason gets
    // a general text.
    const Case cases[] = {
        {"a recording runs", recording, {true, {}}, "Update failed: " + recording, false},
        {"the preparation fails",
         {},
         {false, "Finish saving before updating."},
         "Update failed: Finish saving before updating.",
         true},
        {"the preparation fails without a reason",
         {},
         {false, {}},
         "Update failed: Could not start installing the update.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHelper helper(kApply + download_script(kFinish));
        host.blocker = c.blocker;
        host.preparation = c.preparation;
        // The host is shared by all rounds, and each of them ends with one release.
        host.releases = 0;
        // A new controller for each case, so no prepared package from the round before is
        // installed instead of downloading.
        UpdateController fresh(&host, nullptr);
        UpdateDialog* dialog = download_through_dialog(fresh, helper, "v2.3.0");
        ASSERT_TRUE(wait_until([&] { return dialog->status_label->text() == c.status; }));
        ASSERT_TRUE(wait_until([&] { return !fresh.updater()->is_running(); }));
        // Compared again after the helper has ended: the script answers cancel with an error of
        // its own, which must not replace the reason shown to the user.
        EXPECT_EQ(dialog->status_label->text(), c.status);
        EXPECT_TRUE(dialog->update_button->isEnabled());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QFile::exists(helper.record_path() + ".apply"), c.started);
        if (c.started) {
            // The helper is told to cancel over its control line and not merely ended.
            EXPECT_TRUE(read(helper.record_path() + ".control").contains(R"("command":"cancel")"));
        }
        EXPECT_EQ(host.releases, 0);
        // The download stays: the next "Update and Restart" installs it without downloading.
        const QString transaction = fresh.transaction_id();
        ASSERT_TRUE(is_update_identifier(transaction));
        EXPECT_TRUE(root().exists(transaction + "/app.exe"));
        host.blocker.clear();
        host.preparation = {true, {}};
        // The download part copies its release file here, so if the record is still missing
        // afterwards, no download has run.
        QFile::remove(helper.record_path());
        emit dialog->update_requested();
        ASSERT_TRUE(wait_until([&] { return host.releases == 1; }));
        EXPECT_TRUE(read(helper.record_path()).isEmpty()); // no second download
        // The installation uses the same transaction as before, which is the package that was
        // kept.
        EXPECT_TRUE(read(helper.record_path() + ".apply").contains(transaction.toUtf8()));
    }
}

TEST_F(ControllerTest, AnInstallationAtStartReportsItsFailureAndDropsTheDownload)
{
    // Only the apply part is needed, since the package is prepared beforehand and nothing is
    // downloaded.
    ScriptedHelper helper(kApply);
    QSignalSpy failed(&controller, &UpdateController::background_install_failed);
    // Has to be set before the helper starts, because the process gets its environment at that
    // moment. It is cleared once the failure has arrived, so the later installation can succeed.
    qputenv("VELQA_TEST_APPLY_ERROR", "pending_recovery");
    const PreparedUpdate prepared = prepared_folder();
    ASSERT_TRUE(controller.install_prepared(prepared.release, prepared));
    EXPECT_EQ(controller.dialog(), nullptr);
    ASSERT_TRUE(wait_until([&] { return failed.size() == 1; }));
    qunsetenv("VELQA_TEST_APPLY_ERROR");
    // The text is chosen by the error code; the script's own message is just "x".
    EXPECT_EQ(failed.at(0).at(0).toString(),
              "An earlier update was not finished. Recover it from the .velqa-update folder first.");
    EXPECT_TRUE(read(helper.record_path() + ".apply").contains(prepared.id.toUtf8()));
    // A failed installation at start drops its package, unlike one refused in the dialog, which
    // keeps it for another try.
    EXPECT_FALSE(root().exists(prepared.id));
    EXPECT_TRUE(controller.transaction_id().isEmpty());

    // A blocker refuses it at once, and so does an open dialog.
    host.blocker = "Finish exporting before updating. The download has been kept.";
    // The refusal is given by the return value, and the package is removed in this case too.
    const PreparedUpdate blocked = prepared_folder();
    EXPECT_FALSE(controller.install_prepared(blocked.release, blocked));
    EXPECT_FALSE(root().exists(blocked.id));
    host.blocker.clear();
    controller.show_release(release("v2.3.0"));
    const PreparedUpdate behind_dialog = prepared_folder();
    EXPECT_FALSE(controller.install_prepared(behind_dialog.release, behind_dialog));

    // Handed over, it ends the application like the dialog's installation.
    controller.dialog()->close();
    // Closing only hides the dialog; the object is deleted as well, so that the controller has
    // none when the installation starts.
    delete controller.dialog();
    ASSERT_TRUE(controller.install_prepared(behind_dialog.release, behind_dialog));
    ASSERT_TRUE(wait_until([&] { return host.releases == 1; }));
    // Still the one failure from the beginning: the two refused calls and the successful hand-over
    // emit nothing.
    EXPECT_EQ(failed.size(), 1);
}

} // namespace
} // namespace velqa::test
