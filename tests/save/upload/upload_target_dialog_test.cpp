// The upload target dialog driven through its fields: the presets and the region rule, the
// checks shown below the fields, the link preview, and the test upload against the loopback
// store.
#include "core/background_tasks.h"
#include "s3_front.h"
#include "save/upload/upload_presets.h"
#include "save/upload/upload_target_dialog.h"
#include "tests/support/wait_until.h"
#include "ui/kit/buttons.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace velqa::upload {
namespace {

// A target that passes the dialog's checks as it stands and carries the loopback store's own key
// pair. Addressing, path prefix and public address keep the defaults of Target; the tests change
// single values from here.
Target stored_target()
{
    Target target;
    target.id = "0c5e4f0e-1111-4c77-9d8b-0c8d8a1f4e21";
    target.name = "Home";
    target.endpoint = "https://s3.test";
    target.region = "us-east-1";
    target.bucket = "b";
    target.access_key_id = test::S3Front::kAccessKey;
    target.secret_access_key = test::S3Front::kSecretKey;
    return target;
}

// keyClicks inserts at the cursor, so the old text has to go first. The keys arrive one by one and
// raise textEdited like a user's typing, which setText would not do.
void type_into(QLineEdit* field, const QString& text)
{
    field->clear();
    QTest::keyClicks(field, text);
}

TEST(UploadTargetDialog, PresetsFillTheFormAndTheRegionRuleSparesHandEdits)
{
    Target fresh;
    fresh.id = "new-id";
    // The second argument holds the other targets, whose names count as taken. The third tells
    // adding (true) from editing (false), which shows in the window title.
    UploadTargetDialog dialog(fresh, {}, true);
    QLineEdit* endpoint = dialog.field("endpoint");
    QLineEdit* region = dialog.field("region");
    EXPECT_EQ(dialog.windowTitle(), "Add Upload Target");
    EXPECT_EQ(dialog.preset_box()->currentText(), "AWS S3");
    EXPECT_EQ(region->text(), "us-east-1");
    EXPECT_EQ(endpoint->text(), preset_endpoint(upload_preset(0), "us-east-1"));
    EXPECT_EQ(dialog.addressing_box()->currentText(), "Virtual-hosted");

    // The region passes through an empty text and every partial one on its way to eu-west-3, so
    // the rule has to keep recognising the endpoint as its own through all of them.
    type_into(region, "eu-west-3");
    EXPECT_EQ(endpoint->text(), preset_endpoint(upload_preset(0), "eu-west-3")) << "follows every keystroke";
    // From here the endpoint is no longer what the preset builds, so the region change that
    // follows must leave it alone.
    type_into(endpoint, "https://s3.internal.example");
    type_into(region, "ap-south-1");
    EXPECT_EQ(endpoint->text(), "https://s3.internal.example");

    // Setting the index from code does not raise activated, which Qt keeps for a choice made by
    // the user, so the test emits it. Such a choice replaces the region, the addressing and even
    // an endpoint typed by hand.
    dialog.preset_box()->setCurrentIndex(1);
    emit dialog.preset_box()->activated(1);
    EXPECT_EQ(region->text(), "auto");
    EXPECT_TRUE(endpoint->text().contains("<ACCOUNT_ID>"));
    EXPECT_EQ(dialog.addressing_box()->currentText(), "Path-style");
    const QString r2 = endpoint->text();
    type_into(region, "weur");
    EXPECT_EQ(endpoint->text(), r2) << "R2's endpoint does not hold the region";
}

TEST(UploadTargetDialog, EditingKeepsEveryStoredValueAndReturnsThemTrimmed)
{
    Target stored = stored_target();
    // This address belongs to no preset domain, so the box shows the catch-all entry. Opening a
    // stored target must not apply preset values, or the comparison of the whole Target below
    // would fail.
    stored.endpoint = "https://storage.example.net:9443/base";
    stored.path_prefix = "shots/{yyyy}";
    stored.public_url = "https://cdn.example.net";
    stored.addressing = Addressing::VirtualHosted;
    UploadTargetDialog dialog(stored, {}, false);
    EXPECT_EQ(dialog.windowTitle(), "Edit Upload Target");
    EXPECT_EQ(dialog.preset_box()->currentText(), "MinIO or other");
    EXPECT_EQ(dialog.target(), stored);
    EXPECT_TRUE(dialog.preview_text().contains(QString::number(QDate::currentDate().year())));
    EXPECT_FALSE(dialog.preview_text().contains(test::S3Front::kSecretKey));
    // Blanks around typed text are cut in what target() returns, while the id still comes from the
    // target handed in.
    type_into(dialog.field("bucket"), "  other  ");
    EXPECT_EQ(dialog.target().bucket, "other");
    EXPECT_EQ(dialog.target().id, stored.id);
    dialog.field("bucket")->clear();
    EXPECT_EQ(dialog.preview_text(), "Fill in the endpoint and the bucket to see the link.");
}

TEST(UploadTargetDialog, SaveShowsOneMessagePerFieldAndOnlyValidFormsAreAccepted)
{
    Target taken = stored_target();
    taken.id = "other-id";
    // Names are compared without regard to case: "team", typed below, clashes with this one
    // because the ids differ.
    taken.name = "Team";
    UploadTargetDialog dialog(stored_target(), {taken}, false);
    // isVisible() is true only when the parents are shown too, so without this call the checks for
    // visible messages could not pass.
    dialog.show();
    dialog.field("name")->clear();
    dialog.field("bucket")->clear();
    QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.error_label("name")->isVisible());
    EXPECT_EQ(dialog.error_label("name")->text(), "Enter a name.");
    EXPECT_EQ(dialog.error_label("bucket")->text(), "Enter the bucket name.");
    EXPECT_FALSE(dialog.error_label("region")->isVisible());
    // The name is a duplicate already, yet no message appears while typing; the check runs again
    // at the next click on Save.
    QTest::keyClicks(dialog.field("name"), "team");
    EXPECT_FALSE(dialog.error_label("name")->isVisible()) << "typing hides the field's message";
    QTest::keyClicks(dialog.field("bucket"), "b");
    QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
    EXPECT_EQ(dialog.error_label("name")->text(), "This name is already used.");
    type_into(dialog.field("name"), "Home");
    QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Each test gets its own store, so the request log starts empty and its size can be compared with
// exact counts.
class UploadTargetDialogTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // unavailable() gives the reason the store cannot run, or an empty text. Skipping in SetUp
        // keeps the test body from running at all.
        if (!front.unavailable().isEmpty())
            GTEST_SKIP() << front.unavailable().toStdString();
    }
    test::S3Front front;
};

TEST_F(UploadTargetDialogTest, TestUploadReportsTheLinkAndSendsNothingWhenInvalid)
{
    // On the heap because the test destroys the dialog while an upload is still running.
    auto dialog = std::make_unique<UploadTargetDialog>(stored_target(), QList<Target>{}, false);
    dialog->show();
    dialog->field("access_key_id")->clear();
    QTest::mouseClick(dialog->test_button(), Qt::LeftButton);
    EXPECT_TRUE(dialog->error_label("access_key_id")->isVisible());
    // A started upload would have disabled the button, so this shows that the invalid form stopped
    // before sending.
    EXPECT_TRUE(dialog->test_button()->isEnabled());

    QTest::keyClicks(dialog->field("access_key_id"), test::S3Front::kAccessKey);
    QTest::mouseClick(dialog->test_button(), Qt::LeftButton);
    EXPECT_FALSE(dialog->test_button()->isEnabled()) << "one test at a time";
    EXPECT_EQ(dialog->test_result()->text(), "Uploading...");
    // The button comes back only with the answer, which makes it the sign that the result text is
    // final.
    ASSERT_TRUE(test::wait_until([&] { return dialog->test_button()->isEnabled(); }, 60000));
    EXPECT_TRUE(dialog->test_result()->text().startsWith("Test upload succeeded: https://s3.test/b/velqa-test-"))
        << dialog->test_result()->text().toStdString();
    // Two clicks, one request: the click on the invalid form reached the store with nothing.
    EXPECT_EQ(front.log().size(), 1);

    QTest::mouseClick(dialog->test_button(), Qt::LeftButton);
    dialog.reset(); // closed while the test upload runs: its answer finds nobody
    // Once the upload's task has ended, its answer is queued: delivering it must find nobody.
    ASSERT_TRUE(test::wait_until([&] { return front.log().size() == 2 && !background_tasks_running(); }, 60000));
    // Delivers the queued events here, so that an answer still aimed at the destroyed dialog would
    // do its damage inside this test.
    QCoreApplication::sendPostedEvents();
}

// The host is compared without regard to case and by its ending. "notamazonaws.com.example"
// contains the text amazonaws.com but ends in another domain, so it belongs to no preset.
TEST(UploadPresets, StoredEndpointsAreRecognisedByTheirDomain)
{
    const struct {
        const char* endpoint;
        // The index upload_preset() takes, or kOtherPreset when no domain fits.
        int preset;
    } cases[] = {
        {"https://s3.eu-west-1.amazonaws.com", 0},
        {"https://ACCOUNT.r2.cloudflarestorage.com", 1},
        {"https://oss-cn-beijing.aliyuncs.com", 2},
        {"HTTPS://COS.AP-BEIJING.MYQCLOUD.COM", 3},
        {"http://127.0.0.1:9000", kOtherPreset},
        {"https://notamazonaws.com.example", kOtherPreset},
        {"", kOtherPreset},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preset_for_endpoint(c.endpoint), c.preset) << c.endpoint;
}

} // namespace
} // namespace velqa::upload
