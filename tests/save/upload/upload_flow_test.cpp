// The upload flow end to end against a real S3-compatible store on the loopback: the signed PUT
// as botocore recomputes it, the object read back byte for byte, the link on the clipboard, and
// the failures the user sees (a refused signature, a redirect that is not followed).
#include "core/background_tasks.h"
#include "s3_front.h"
#include "save/file_naming.h"
#include "save/upload/upload_flow.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/toast.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace velqa::upload {
namespace {

Target front_target(Addressing addressing = Addressing::Path)
{
    Target target;
    target.id = "8f6a2a56-5d0c-4c77-9d8b-0c8d8a1f4e21";
    target.name = "Loopback";
    target.endpoint = "https://s3.test";
    target.region = "us-east-1";
    target.bucket = "b";
    target.access_key_id = test::S3Front::kAccessKey;
    target.secret_access_key = test::S3Front::kSecretKey;
    target.addressing = addressing;
    return target;
}

QImage picture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    // The picture is the same on every call, so it can be encoded again for comparison. The
    // channels stay within a byte: red reaches 39 * 6 = 234, green 29 * 8 = 232, and the product,
    // up to 1131, is wrapped at 256.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));
    return image;
}

// A failed upload can leave its box open, and the next test that looks for a visible box would
// find that one instead of its own.
void close_message_boxes()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<StandardDialog*>(widget))
            box->close();
}

class UploadFlowTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without the store reports
        // skipped tests and not failed ones.
        if (!front.unavailable().isEmpty())
            GTEST_SKIP() << front.unavailable().toStdString();
    }
    void TearDown() override { close_message_boxes(); }

    void use_target(const Target& target)
    {
        // An assertion that fails in a helper leaves only the helper; the test is marked as failed
        // but goes on to its next line.
        ASSERT_TRUE(store_targets(manager, {target}));
        manager.set_value("upload_default_target", target.id);
    }

    // Starts an upload from a pin and waits for its report.
    std::optional<Report> upload(const QImage& image, bool with_callback = true)
    {
        // The report is shared with the callback and not held on the stack, since an upload that
        // outlasts the wait may still call back after this function has returned.
        auto report = std::make_shared<std::optional<Report>>();
        ReportCallback callback;
        if (with_callback)
            callback = [report](const Report& r) { *report = r; };
        // An empty result means that the upload did not start, that no report came within a
        // minute, or that no callback was asked for. Tests that need a report therefore assert it
        // before they read it.
        if (!start_upload(image, manager, Source::Pin, callback))
            return std::nullopt;
        if (with_callback)
            test::wait_until([&] { return report->has_value(); }, 60000);
        return *report;
    }

    // The order of these members matters: each is built from those above it, and destruction runs
    // backwards, so the manager goes before the settings it points to, and those before the folder
    // that holds their file.
    test::Sandbox sandbox;
    QString ini = sandbox.path() + "/settings.ini";
    QSettings store{ini, QSettings::IniFormat};
    ToolSettingsManager manager{&store, nullptr};
    test::S3Front front;
};

TEST_F(UploadFlowTest, SignedPathStylePutStoresTheBytesAndCopiesTheLink)
{
    use_target(front_target());
    test::LogCapture log;
    const QImage image = picture();
    const std::optional<Report> report = upload(image);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->status, UploadStatus::Ok) << report->message.toStdString();
    EXPECT_EQ(report->message, "Uploaded, link copied");

    const QJsonArray requests = front.log();
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject put = requests[0].toObject();
    // The key is made of the pin's prefix, a date, a time to the second and eight hex digits, for
    // example pinned_20240229_000009-0a1b2c3d.png.
    const QRegularExpression path("^/b/pinned_\\d{8}_\\d{6}-[0-9a-f]{8}\\.png$");
    EXPECT_TRUE(path.match(put["path"].toString()).hasMatch()) << put["path"].toString().toStdString();
    EXPECT_EQ(put["host"].toString(), "s3.test");
    EXPECT_TRUE(put["sha_ok"].toBool());
    // The front works out the header it expects by itself, so equality here means that another
    // implementation agrees with the client's signature.
    EXPECT_EQ(put["headers"].toObject()["authorization"].toString(), put["expected_authorization"].toString());

    // Drops the leading /b/, three characters, which leaves the object's key within the bucket.
    const QString key = put["path"].toString().mid(3);
    // Encodes the same picture with the same settings once more. The hash and the stored object
    // can be compared with it only because encoding gives the same bytes each time.
    const QByteArray sent = encode_for_upload(image, image_options_from_settings(manager)).bytes;
    EXPECT_EQ(put["headers"].toObject()["x-amz-content-sha256"].toString(),
              QCryptographicHash::hash(sent, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(front.read_object(key), sent);
    EXPECT_EQ(report->link, "https://s3.test/b/" + key);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), report->link);
    EXPECT_TRUE(log.text().contains("[Upload] Cloud upload: uploaded")) << log.text().toStdString();
}

TEST_F(UploadFlowTest, VirtualHostedMarkdownLinkAndTwoUploadsGetTwoKeys)
{
    Target target = front_target(Addressing::VirtualHosted);
    target.path_prefix = "shots/{yyyy}";
    use_target(target);
    manager.set_value("upload_link_format", "markdown");
    // Both uploads may fall within the same second and then share their time stamp, so the hex
    // digits at the end have to keep the keys apart.
    const std::optional<Report> first = upload(picture());
    const std::optional<Report> second = upload(picture());
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->status, UploadStatus::Ok) << first->message.toStdString();
    ASSERT_EQ(second->status, UploadStatus::Ok) << second->message.toStdString();
    const QRegularExpression link(
        "^!\\[\\]\\(https://b\\.s3\\.test/shots/\\d{4}/pinned_\\d{8}_\\d{6}-[0-9a-f]{8}\\.png\\)$");
    EXPECT_TRUE(link.match(first->link).hasMatch()) << first->link.toStdString();
    EXPECT_NE(first->link, second->link);
    // The later upload replaces the link that the earlier one put on the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), second->link);
    const QJsonArray requests = front.log();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].toObject()["host"].toString(), "b.s3.test");
    EXPECT_EQ(requests[0].toObject()["headers"].toObject()["authorization"].toString(),
              requests[0].toObject()["expected_authorization"].toString());
}

TEST_F(UploadFlowTest, RefusedSignatureIsReportedInToastBoxAndLog)
{
    Target target = front_target();
    // Only the secret differs from what the front expects, so the request arrives whole and is
    // refused for its signature alone.
    target.secret_access_key = "wrong-secret";
    use_target(target);
    test::LogCapture log;
    ASSERT_TRUE(start_upload(picture(), manager, Source::Editor, {}));
    // Looks the box up afresh on each call, since it appears only once the answer has come. A box
    // that exists but is hidden does not count.
    const auto box = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<StandardDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return static_cast<StandardDialog*>(nullptr);
    };
    ASSERT_TRUE(test::wait_until([&] { return box() != nullptr; }, 60000));
    EXPECT_EQ(box()->windowTitle(), "Upload");
    // The kind is the status as a number: 1 stands for an HTTP error here, and the network error
    // in the last test is logged as 3.
    EXPECT_TRUE(log.text().contains("Cloud upload: failed kind=1 status=403 code=SignatureDoesNotMatch"))
        << log.text().toStdString();
    const QString expected =
        "Upload failed: HTTP 403, SignatureDoesNotMatch\nCheck the access key, the secret key and the region.";
    // On two lines, the reason above what to check: a one-line field would run them together.
    EXPECT_TRUE(box()->text_label->isVisible());
    EXPECT_EQ(box()->text_label->text(), expected);
    // The text includes a code taken from the server's answer; as plain text it cannot be read as
    // markup.
    EXPECT_EQ(box()->text_label->textFormat(), Qt::PlainText);
}

// The visible toasts' texts.
QStringList toast_texts()
{
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* toast = qobject_cast<Toast*>(widget); toast && toast->isVisible())
            texts << toast->shown_text();
    return texts;
}

// A server that is not running is named with what to check; one that takes the request and says
// nothing leaves the toast counting the wait until it gives up.
TEST_F(UploadFlowTest, AnUnreachableOrSilentServerIsNamedAndItsWaitShows)
{
    // Listening once and closing again gives a port number that was free a moment ago, so a
    // connection to it is refused at once.
    QTcpServer stopped;
    ASSERT_TRUE(stopped.listen(QHostAddress::LocalHost));
    const quint16 stopped_port = stopped.serverPort();
    stopped.close();
    Target target = front_target();
    target.endpoint = QStringLiteral("http://127.0.0.1:%1").arg(stopped_port);
    use_target(target);
    std::optional<Report> report = upload(picture());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, UploadStatus::NetworkError);
    EXPECT_EQ(report->message,
              QStringLiteral("Upload failed: 127.0.0.1:%1 could not be reached\nCheck the endpoint and "
                             "that the server there is running.")
                  .arg(stopped_port));

    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Holds the accepted connections open, so that the client keeps waiting. The sockets start as
    // children of the server but are owned here; being declared after it, they are destroyed first
    // and not deleted twice if an assertion ends the test early.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            held.emplace_back(socket);
    });
    target.endpoint = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    // The target keeps its id, so storing it again swaps the endpoint and leaves the choice of
    // default as it was.
    use_target(target);
    auto answer = std::make_shared<std::optional<Report>>();
    // Started directly and not through upload(), which would return only after the report, when
    // there is no more waiting to watch.
    ASSERT_TRUE(start_upload(picture(), manager, Source::Pin, [answer](const Report& r) { *answer = r; }));
    // A busy machine may hold a tick back past the next second: any count from 2 s on shows the wait.
    const QRegularExpression counting(QStringLiteral("^Uploading\\.\\.\\. ([0-9]+) s$"));
    // Reads the number out of the toast: "Uploading... 3 s" gives 3 and counts, "Uploading... 1 s"
    // does not yet.
    const auto counted_past_a_second = [&] {
        for (const QString& text : toast_texts())
            if (const QRegularExpressionMatch match = counting.match(text);
                match.hasMatch() && match.captured(1).toInt() >= 2)
                return true;
        return false;
    };
    ASSERT_TRUE(test::wait_until(counted_past_a_second, 20000)) << toast_texts().join(QLatin1Char('|')).toStdString();
    // The count has to be seen while the upload is still pending, not after it has given up.
    EXPECT_FALSE(answer->has_value());
    // The server goes away without a word: the upload ends at once instead of at its time-out.
    held.clear();
    silent.close();
    ASSERT_TRUE(test::wait_until([&] { return answer->has_value(); }, 60000));
    // Which failure a dropped connection turns into is left open; it just must not pass for a
    // success.
    EXPECT_NE((*answer)->status, UploadStatus::Ok);
}

TEST_F(UploadFlowTest, RedirectIsNotFollowed)
{
    use_target(front_target());
    // The mode has to be set before the upload starts, as it decides how the front answers the
    // PUT.
    front.set_mode("redirect");
    const std::optional<Report> report = upload(picture());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, UploadStatus::HttpError);
    EXPECT_EQ(report->http_status, 301);
    EXPECT_EQ(report->error_code, "PermanentRedirect");
    EXPECT_EQ(report->message, "Upload failed: HTTP 301, PermanentRedirect\nThe region or the endpoint is wrong.");
    // The routing also covers elsewhere.s3.test, so a second PUT to that name would reach this
    // front and be counted.
    EXPECT_EQ(front.log().size(), 1) << "the redirect was followed";
    EXPECT_TRUE(report->link.isEmpty());
}

TEST_F(UploadFlowTest, TestUploadReportsThePlainAddressAndADroppedContextSilences)
{
    auto report = std::make_shared<std::optional<Report>>();
    // The target is passed in directly, so neither stored targets nor a default are needed. With
    // no context object given, the report is delivered for as long as the callback is there.
    upload_test_image(front_target(), nullptr, [report](const Report& r) { *report = r; });
    ASSERT_TRUE(test::wait_until([&] { return report->has_value(); }, 60000));
    EXPECT_EQ((*report)->status, UploadStatus::Ok) << (*report)->message.toStdString();
    EXPECT_EQ((*report)->message, "Test upload succeeded");
    EXPECT_TRUE(
        QRegularExpression("^https://s3\\.test/b/velqa-test-[0-9a-f]{8}\\.png$").match((*report)->link).hasMatch())
        << (*report)->link.toStdString();

    auto context = std::make_unique<QObject>();
    bool called = false;
    upload_test_image(front_target(), context.get(), [&called](const Report&) { called = true; });
    // The context goes away while the upload is under way. That does not stop the transfer, as the
    // second PUT awaited below shows; it only silences the report.
    context.reset();
    ASSERT_TRUE(test::wait_until([&] { return front.log().size() == 2; }, 60000));
    // Reports arrive in order: a later upload's report means the dropped one had its turn.
    report->reset();
    upload_test_image(front_target(), nullptr, [report](const Report& r) { *report = r; });
    ASSERT_TRUE(test::wait_until([&] { return report->has_value(); }, 60000));
    EXPECT_FALSE(called);
}

TEST_F(UploadFlowTest, SecretNeverReachesTheSettingsFileInTheClear)
{
    use_target(front_target());
    // Writes pending changes out to the file, which is otherwise read below without the target in
    // it.
    store.sync();
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("s3cr3t"));
    EXPECT_FALSE(bytes.contains(test::S3Front::kAccessKey));
    // The secret must be hidden in the file yet readable again through the manager; without this
    // half, a target that was not stored at all would pass the checks above.
    ASSERT_TRUE(default_target(manager));
    EXPECT_EQ(default_target(manager)->secret_access_key, "s3cr3t");
}

// Needs no object store and so stands outside the fixture, which would skip it. Each step adds one
// thing that was missing: a stored target, then a chosen default, and at last only the image is
// null.
TEST(UploadStart, NothingStartsWithoutATargetOrAnImage)
{
    test::Sandbox sandbox;
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    ToolSettingsManager manager(&store, nullptr);
    bool called = false;
    const ReportCallback callback = [&called](const Report&) { called = true; };
    EXPECT_FALSE(start_upload(picture(), manager, Source::Editor, callback));
    ASSERT_TRUE(store_targets(manager, {front_target()}));
    EXPECT_FALSE(start_upload(picture(), manager, Source::Editor, callback)) << "no default target chosen";
    manager.set_value("upload_default_target", front_target().id);
    EXPECT_FALSE(start_upload(QImage(), manager, Source::Editor, callback));
    // A start that is refused returns false and leaves the callback alone, so the caller hears of
    // it just once.
    EXPECT_FALSE(called);

    // While an update is being prepared no task starts: the failure is reported at once.
    test::LogCapture log;
    std::optional<Report> report;
    ASSERT_TRUE(begin_update_preparation());
    const bool started = start_upload(picture(), manager, Source::Editor, [&report](const Report& r) { report = r; });
    // Ended before any check, so that a failing assertion cannot leave the preparation on and
    // block the uploads of later tests.
    end_update_preparation();
    // The return value is true although nothing was sent, because the failure has already gone to
    // the callback. The report is set by the time the call returns, so nothing has to be waited
    // for.
    EXPECT_TRUE(started);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, UploadStatus::NetworkError);
    EXPECT_EQ(report->message, "Upload failed: network error");
    EXPECT_TRUE(log.text().contains("Cloud upload: failed kind=3 status=0 code=")) << log.text().toStdString();
}

} // namespace
} // namespace velqa::upload
