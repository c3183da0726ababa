// The update controller over a scripted helper: the download the dialog asks for (its release
// file, progress and prepared transaction), failures and cancelling, which releases keep a
// prepared download, and the silent download of the automatic updater.
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/update/scripted_helper.h"
#include "ui/kit/buttons.h"
#include "update/update_controller.h"
#include "update/update_dialog.h"
#include "update/update_host.h"
#include "update/updater_process.h"

#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

class RecordingHost : public UpdateHost {
  public:
    QString update_blocker() override { return {}; }
    UpdatePreparation prepare_for_update() override { return {true, {}}; }
    void abort_update_preparation() override { ++aborts; }
    bool release_for_update() override { return true; }
    int aborts = 0;
};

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

const QByteArray kFinish = "mkdir -p \"$VELQA_CACHE_ROOT/$last\"; : > \"$VELQA_CACHE_ROOT/$last/app.exe\"\n"
                           "ev downloaded '{}'\n";
const QByteArray kFailure = "ev error '{\"code\":\"network\",\"message\":\"断开\"}'\nexit 1\n";

class ControllerTest : public ::testing::Test {
  protected:
    void SetUp() override { qputenv("VELQA_CACHE_ROOT", QFile::encodeName(updater_cache_root())); }
    void TearDown() override { qunsetenv("VELQA_CACHE_ROOT"); }
    void let_finish(const ScriptedHelper& helper) { write_bytes(helper.record_path() + ".go"); }
    static void write_bytes(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
    }
    bool idle()
    {
        return wait_until([this] { return !controller.updater()->is_running(); });
    }
    QDir root() const { return QDir(updater_cache_root()); }

    Sandbox sandbox;
    RecordingHost host;
    UpdateController controller{&host, nullptr};
};

TEST_F(ControllerTest, TheDialogDownloadsWithProgressAndKeepsThePreparedPackage)
{
    ScriptedHelper helper(download_script(kFinish));
    controller.show_release(release("v2.3.0"));
    UpdateDialog* dialog = controller.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    emit dialog->update_requested();
    ASSERT_TRUE(controller.updater()->is_running());
    EXPECT_EQ(dialog->status_label->text(), "Downloading update...");
    EXPECT_FALSE(dialog->update_button->isEnabled());
    ASSERT_TRUE(wait_until([&] { return dialog->progress_bar->value() == 75; }));
    // The release file: the release's JSON form without an empty publication time.
    const QJsonObject file = QJsonDocument::fromJson(helper.record()).object();
    EXPECT_EQ(file.value("tag_name").toString(), "v2.3.0");
    EXPECT_EQ(file.value("artifact").toObject().value("size").toInt(), 10);
    EXPECT_FALSE(file.contains("published_at"));
    let_finish(helper);
    ASSERT_TRUE(idle());
    EXPECT_EQ(dialog->progress_bar->value(), 100);
    EXPECT_TRUE(is_update_identifier(controller.transaction_id()));
    EXPECT_TRUE(root().exists(controller.transaction_id() + "/app.exe"));
    EXPECT_TRUE(root().entryList({"*.json"}, QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(root().filePath("requests")).isEmpty());
    EXPECT_TRUE(dialog->update_button->isEnabled());

    // The same release again raises the same dialog; a different one drops the prepared package.
    controller.show_release(release("v2.3.0"));
    EXPECT_EQ(controller.dialog(), dialog);
    const QString prepared = controller.transaction_id();
    ReleaseInfo other_arch = release("v2.3.0");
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
    const Case cases[] = {
        {"helper error", kFailure, false,
         "Update failed: Could not download the update. Check your network connection and try again."},
        {"exit without downloaded", "exit 0\n", false, "Update failed: Updater exited without a complete response"},
        {"cancelled", kFinish, true, "Update failed: Updater exited without a complete response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHelper helper(download_script(c.ending));
        controller.show_release(release(QStringLiteral("v2.%1.0").arg(&c - cases + 4)));
        UpdateDialog* dialog = controller.dialog();
        emit dialog->update_requested();
        ASSERT_TRUE(wait_until([&] { return dialog->progress_bar->value() == 75; }));
        if (c.cancel) {
            dialog->close();
            EXPECT_FALSE(dialog->isVisible());
        } else {
            let_finish(helper);
        }
        ASSERT_TRUE(idle());
        EXPECT_TRUE(controller.transaction_id().isEmpty());
        EXPECT_EQ(root().entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"helpers", "requests"}));
        if (!c.cancel)
            EXPECT_EQ(dialog->status_label->text(), c.status);
        EXPECT_TRUE(dialog->update_button->isEnabled());
        EXPECT_GE(host.aborts, 1);
    }
}

TEST_F(ControllerTest, ABackgroundDownloadReportsAndCanBecomeTheUsers)
{
    ScriptedHelper helper(download_script(kFinish));
    QSignalSpy finished(&controller, &UpdateController::background_download_finished);
    ASSERT_TRUE(controller.start_background_download(release("v2.3.0", "2026-12-01T00:00:00Z")));
    EXPECT_FALSE(controller.start_background_download(release("v2.3.0")));
    EXPECT_EQ(controller.dialog(), nullptr);
    ASSERT_TRUE(wait_until([&] { return !helper.record().isEmpty(); }));
    EXPECT_EQ(QJsonDocument::fromJson(helper.record()).object().value("published_at").toString(),
              "2026-12-01T00:00:00Z");
    // The user opens the same release meanwhile: the dialog shows the download under way.
    controller.show_release(release("v2.3.0"));
    ASSERT_NE(controller.dialog(), nullptr);
    EXPECT_EQ(controller.dialog()->status_label->text(), "Downloading update...");
    EXPECT_FALSE(controller.dialog()->update_button->isEnabled());
    let_finish(helper);
    ASSERT_TRUE(idle());
    EXPECT_EQ(finished.size(), 0); // it is the user's download now
    EXPECT_FALSE(controller.transaction_id().isEmpty());
    // A prepared package is not downloaded twice, nor while the dialog is open.
    EXPECT_FALSE(controller.start_background_download(release("v2.3.0")));
    controller.dialog()->close();

    helper.set(download_script(kFinish));
    QFile::remove(helper.record_path() + ".go");
    ASSERT_TRUE(controller.start_background_download(release("v2.4.0")));
    let_finish(helper);
    ASSERT_TRUE(wait_until([&] { return finished.size() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(controller.release()->tag_name, "v2.4.0");

    helper.set(download_script(kFailure));
    QFile::remove(helper.record_path() + ".go");
    ASSERT_TRUE(controller.start_background_download(release("v2.5.0")));
    let_finish(helper);
    ASSERT_TRUE(wait_until([&] { return finished.size() == 2; }));
    EXPECT_FALSE(finished.at(1).at(0).toBool());
    EXPECT_TRUE(controller.transaction_id().isEmpty());
}

} // namespace
} // namespace velqa::test
