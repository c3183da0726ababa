// The update client against the real helper (its test build, embedded as the program embeds
// the product build) and the tests' loopback update source: the check finds the signed release,
// the dialog downloads it with progress into a prepared download that the helper and this
// program find in the same cache, and a package changed on its way is refused with the text of
// a failed verification and leaves nothing behind. A copy of this program, run as the
// application that updates itself, quits on the hand-over and the release takes its place.
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/update/quiet_host.h"
#include "tests/updater/update_source.h"
#include "ui/kit/buttons.h"
#include "update/handoff_record.h"
#include "update/release_checker.h"
#include "update/update_controller.h"
#include "update/update_dialog.h"
#include "update/update_host.h"
#include "update/updater_cache.h"
#include "update/updater_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace velqa::test {
namespace {

const QString kTag = QStringLiteral("v2.3.0");
const QString kAsset = QStringLiteral("velqa_lite-v2.3.0-x64.zip");
const QString kFeed = QStringLiteral("api.github.com/repos/velqa/velqa/releases/latest");
const QString kDownloads = QStringLiteral("github.com/velqa/velqa/releases/download/v2.3.0/");

QJsonObject served(const QString& file)
{
    return QJsonObject{{"mode", "file"}, {"file", file}};
}

// One signed release of the fixture program, published in the source's feed.
class SignedFeed {
  public:
    explicit SignedFeed(UpdateSource& source) : source_(source)
    {
        const QString key = source_.make_key("release");
        public_key_ = QString(key).replace(".pem", ".pub.pem");
        executable_ = fixture_program();
        package_ = source_.make_package(kAsset, {{"velqa_lite", executable_}});
        const QByteArray package = read_bytes(package_);
        const QJsonObject manifest{
            {"tag_name", kTag},
            {"variant", "lite"},
            {"arch", "x64"},
            {"asset_name", kAsset},
            {"package", QJsonObject{{"size", package.size()}, {"sha256", sha256_hex(package)}}},
            {"executable",
             QJsonObject{{"name", "velqa_lite"}, {"size", executable_.size()}, {"sha256", sha256_hex(executable_)}}},
        };
        const QByteArray manifest_bytes = QJsonDocument(manifest).toJson(QJsonDocument::Compact);
        write_bytes(file("manifest.json"), manifest_bytes);
        write_bytes(file("manifest.json.sig"), source_.sign(manifest_bytes, key));
        QJsonArray assets;
        for (const auto& [name, path] :
             {std::pair{kAsset, package_}, std::pair{kAsset + ".manifest.json", file("manifest.json")},
              std::pair{kAsset + ".manifest.json.sig", file("manifest.json.sig")}})
            assets.append(QJsonObject{{"name", name},
                                      {"size", QFileInfo(path).size()},
                                      {"browser_download_url", "https://" + kDownloads + name}});
        const QJsonObject feed{{"draft", false},         {"prerelease", false},
                               {"tag_name", kTag},       {"name", "Velqa " + kTag},
                               {"body", "Faster pins."}, {"published_at", "2026-12-01T10:00:00Z"},
                               {"assets", assets}};
        write_bytes(file("feed.json"), QJsonDocument(feed).toJson());
        serve(package_);
    }

    // The feed, the signed parts and this file as the package.
    void serve(const QString& package)
    {
        source_.set_routes(
            QJsonObject{{kFeed, served(file("feed.json"))},
                        {kDownloads + kAsset, served(package)},
                        {kDownloads + kAsset + ".manifest.json", served(file("manifest.json"))},
                        {kDownloads + kAsset + ".manifest.json.sig", served(file("manifest.json.sig"))}});
    }
    // The package with one byte changed after it was signed.
    QString tampered_package()
    {
        QByteArray bytes = read_bytes(package_);
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
        write_bytes(file("tampered.zip"), bytes);
        return file("tampered.zip");
    }

    const QString& public_key() const { return public_key_; }
    const QByteArray& executable() const { return executable_; }

  private:
    QString file(const QString& name) const { return source_.folder() + "/published-" + name; }

    UpdateSource& source_;
    QString public_key_;
    QByteArray executable_;
    QString package_;
};

constexpr const char* kSourceVariables[] = {"VELQA_UPDATER_TEST_KEY", "VELQA_UPDATER_TEST_CA",
                                            "VELQA_UPDATER_TEST_CONNECT_TO"};

// Set for the copy of this program that updates itself (the sandbox of the test that runs it);
// kTampered asks it for the package changed after signing.
constexpr char kSharedSandbox[] = "VELQA_E2E_SHARED_SANDBOX";
constexpr char kTampered[] = "VELQA_E2E_TAMPERED";

// Lets the installation start and quits as the application does on the hand-over.
class InstallingHost : public QuietHost {
  public:
    bool release_for_update() override
    {
        released = true;
        return true;
    }
    bool released = false;
};

class UpdateEndToEnd : public ::testing::Test {
  protected:
    // The helper inherits the source's key, CA and routes from this process.
    void SetUp() override
    {
        // A copy run by InstallsTheReleaseInPlaceOfTheQuittingProgram shares its caller's cache,
        // which must outlive the copy: the installation goes on after it has quit.
        if (const QByteArray shared = qgetenv(kSharedSandbox); !shared.isEmpty())
            qputenv("VELQA_TEST_SANDBOX", shared);
        const QProcessEnvironment environment = source_.environment(feed_.public_key());
        for (const char* name : kSourceVariables)
            qputenv(name, environment.value(name).toLocal8Bit());
        for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY"})
            qunsetenv(proxy);
    }
    void TearDown() override
    {
        for (const char* name : kSourceVariables)
            qunsetenv(name);
    }

    ReleaseInfo checked_release()
    {
        GitHubReleaseChecker checker(nullptr, 30000);
        QSignalSpy found(&checker, &GitHubReleaseChecker::release_found);
        QSignalSpy failed(&checker, &GitHubReleaseChecker::failed);
        EXPECT_TRUE(checker.check());
        EXPECT_TRUE(wait_until([&] { return !found.isEmpty() || !failed.isEmpty(); }, 60000));
        if (found.isEmpty()) {
            ADD_FAILURE() << (failed.isEmpty() ? QString() : failed.first().first().toString()).toStdString();
            return {};
        }
        return found.first().first().value<ReleaseInfo>();
    }

    // Shows the release and clicks "Update and Restart"; true once the helper has ended.
    bool download_from_dialog(UpdateController& controller, const ReleaseInfo& release)
    {
        controller.show_release(release);
        UpdateDialog* dialog = controller.dialog();
        if (!dialog)
            return false;
        dialog->update_button->click();
        return wait_until([&] { return !controller.updater()->is_running(); }, 120000);
    }

    // Holds back the installation that follows a download: it would replace this test program.
    class DownloadOnlyHost : public QuietHost {
      public:
        QString update_blocker() override { return QStringLiteral("held back"); }
    };

    Sandbox sandbox_;
    UpdateSource source_;
    SignedFeed feed_{source_};
    DownloadOnlyHost host_;
};

TEST_F(UpdateEndToEnd, ChecksAndDownloadsTheSignedReleaseIntoTheSharedCache)
{
    const ReleaseInfo release = checked_release();
    EXPECT_EQ(release.tag_name, kTag);
    EXPECT_EQ(release.asset_name, kAsset);
    EXPECT_EQ(release.update_available, std::optional<bool>(true)) << "2.3.0 is newer than this 2.2.5";
    EXPECT_EQ(release.notes, "Faster pins.");

    UpdateController controller(&host_, nullptr);
    ASSERT_TRUE(download_from_dialog(controller, release));
    UpdateDialog* dialog = controller.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Update Available");
    EXPECT_EQ(dialog->progress_bar->value(), 100);
    EXPECT_EQ(controller.last_error(), "held back");
    ASSERT_TRUE(is_update_identifier(controller.transaction_id())) << controller.transaction_id().toStdString();

    const QDir prepared(QDir(updater_cache_root()).filePath(controller.transaction_id()));
    EXPECT_EQ(read_bytes(prepared.filePath("app.exe")), feed_.executable());
    const QJsonObject record = QJsonDocument::fromJson(read_bytes(prepared.filePath("prepared.json"))).object();
    EXPECT_EQ(record["current_version"].toString(), "2.2.5");
    EXPECT_EQ(release_info_from_json(record["release"].toObject()).tag_name, kTag);
    EXPECT_TRUE(QDir(updater_cache_dir("requests")).isEmpty()) << "the release file went with the download";
    EXPECT_TRUE(QDir(updater_cache_dir("helpers")).isEmpty()) << "the staged helper went with its run";
}

TEST_F(UpdateEndToEnd, RefusesAPackageChangedAfterSigning)
{
    const ReleaseInfo release = checked_release();
    feed_.serve(feed_.tampered_package());

    UpdateController controller(&host_, nullptr);
    ASSERT_TRUE(download_from_dialog(controller, release));
    ASSERT_NE(controller.dialog(), nullptr);
    EXPECT_EQ(controller.dialog()->status_label->text(),
              "Update failed: The update could not be verified, so it was not installed.");
    EXPECT_TRUE(controller.transaction_id().isEmpty());
    const QStringList left = QDir(updater_cache_root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), is_update_identifier)) << left.join(' ').toStdString();
    EXPECT_TRUE(controller.dialog()->update_button->isEnabled()) << "the user may try again";
}

// Run by the next test in a copy of this program: the dialog downloads the release and, on
// "Update and Restart", installs it, which ends with the hand-over and the quit.
TEST_F(UpdateEndToEnd, UpdatesItselfFromTheDialog)
{
    if (qEnvironmentVariableIsEmpty(kSharedSandbox))
        GTEST_SKIP() << "run in a copy of this program by InstallsTheReleaseInPlaceOfTheQuittingProgram";
    const ReleaseInfo release = checked_release();
    const bool tampered = !qEnvironmentVariableIsEmpty(kTampered);
    if (tampered)
        feed_.serve(feed_.tampered_package());
    InstallingHost host;
    UpdateController controller(&host, nullptr);
    controller.show_release(release);
    ASSERT_NE(controller.dialog(), nullptr);
    QSignalSpy progress(controller.dialog()->progress_bar, &QProgressBar::valueChanged);
    controller.dialog()->update_button->click();
    ASSERT_TRUE(wait_until([&] { return host.released || !controller.updater()->is_running(); }, 120000));
    if (tampered) {
        EXPECT_FALSE(host.released);
        EXPECT_EQ(controller.dialog()->status_label->text(),
                  "Update failed: The update could not be verified, so it was not installed.");
        return;
    }
    EXPECT_TRUE(host.released) << controller.last_error().toStdString();
    EXPECT_FALSE(progress.isEmpty());
}

TEST_F(UpdateEndToEnd, InstallsTheReleaseInPlaceOfTheQuittingProgram)
{
    if (!qEnvironmentVariableIsEmpty(kSharedSandbox))
        GTEST_SKIP() << "this copy is the program being updated";
    const QByteArray program = read_bytes(QCoreApplication::applicationFilePath());
    for (const bool tampered : {true, false}) {
        SCOPED_TRACE(tampered ? "tampered package" : "signed package");
        QTemporaryDir install;
        const QString copy = install.filePath("velqa");
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        const QString started = install.filePath("started");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kSharedSandbox, sandbox_.path());
        environment.insert("VELQA_UPDATER_MARKER", started);
        if (tampered)
            environment.insert(kTampered, "1");
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(copy, {"--gtest_filter=UpdateEndToEnd.UpdatesItselfFromTheDialog"});
        ASSERT_TRUE(run.waitForFinished(180000));
        const QByteArray output = run.readAll();
        ASSERT_EQ(run.exitCode(), 0) << output.toStdString();
        ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        if (tampered) {
            EXPECT_EQ(read_bytes(copy), program) << "the copy stays the old program";
            EXPECT_EQ(take_handoff_result().state, HandoffState::none);
            continue;
        }
        // The worker replaces the copy once it has quit, starts the release and reports.
        EXPECT_TRUE(wait_until([&] { return QFile::exists(started); }, 90000));
        EXPECT_EQ(read_bytes(copy), feed_.executable());
        HandoffResult result;
        EXPECT_TRUE(wait_until(
            [&] {
                result = take_handoff_result();
                return result.state != HandoffState::pending;
            },
            30000));
        EXPECT_EQ(result.state, HandoffState::complete) << result.failure.message.toStdString();
    }
}

} // namespace
} // namespace velqa::test
