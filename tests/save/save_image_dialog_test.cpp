// The save dialog driven through its widgets: what it writes where, its checks of the name and
// the folder, the background estimate behind the size label and Save, the size fields, and the
// settings it leaves behind.
#include "modal_answers.h"
#include "save/image_format.h"
#include "save/image_writing.h"
#include "save/quick_save.h"
#include "save/save_estimate.h"
#include "save/save_file_name_check.h"
#include "save/save_image_dialog.h"
#include "save/save_preview_view.h"
#include "save_test_support.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/segmented_widget.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Works real SaveImageDialog widgets and compares what they show, the settings they store and the
// files on disk. The fixture keeps settings and output in a temporary folder and makes that output
// folder the last used one, so a dialog from open() starts there. settle() runs the event loop
// until the background estimate has replaced the waiting text. Message boxes would halt a test, so
// their answers are queued in the answers member, in the order the boxes will come, before the
// step that raises them. The file name rules are also checked on their own at the end.
QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden files are listed too, so a temporary file left behind by a save makes a comparison fail.
// Sorting by name keeps the order fixed.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The order of the members matters: store needs the sandbox path, manager needs store, and
// destruction runs the other way round. Each test gets a fresh set, so no setting or file passes
// from one test to the next.
class SaveImageDialogTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        QDir().mkpath(folder);
        manager.set_value("save_dialog_last_dir", folder);
    }

    // The dialog is shown because isVisible() on its warnings is false while their window is
    // hidden.
    std::unique_ptr<SaveImageDialog> open(const QImage& image, const QString& name = "shot")
    {
        auto dialog = std::make_unique<SaveImageDialog>(image, name, &manager);
        dialog->show();
        return dialog;
    }

    // Looks the format up by its stored code and not by the text in the list.
    static void choose_format(SaveImageDialog& dialog, const QString& code)
    {
        dialog.format_box()->setCurrentIndex(dialog.format_box()->findData(code));
    }

    // Waits for the estimate that is due now; true when it came.
    static bool settle(SaveImageDialog& dialog)
    {
        return test::wait_until([&] { return dialog.size_value()->text() != "Estimating..."; }, 20000);
    }

    // Sends the text key by key, so the dialog's checks run after each character as they do for a
    // user. An empty text just leaves the field cleared.
    static void type_into(QLineEdit* field, const QString& text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }

    QString in_folder(const QString& name) const { return QDir(folder).filePath(name); }

    test::Sandbox sandbox;
    QSettings store{sandbox.path() + "/settings.ini", QSettings::IniFormat};
    ToolSettingsManager manager{&store, nullptr};
    QString folder = sandbox.path() + "/out";
    QImage picture = test::noise_image(64, 48);
    test::ModalAnswers answers;
};

TEST_F(SaveImageDialogTest, SavesTheEstimatedBytesUnderTheNameAndFormatChosen)
{
    struct Case {
        QString typed;
        QString format;
        QString file;
    };
    // A typed extension is replaced only when it is that of the chosen format, whatever its case:
    // "Report.JPG" as JPG becomes Report.jpg, while "report.png" as JPG keeps its ending and
    // becomes report.png.jpg. The bare ".png" does not turn into ".png.png".
    const Case cases[] = {
        {"report.png", "PNG", "report.png"}, {"report.png", "JPG", "report.png.jpg"},
        {"Report.JPG", "JPG", "Report.jpg"}, {".png", "PNG", ".png"},
        {"page", "PDF", "page.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " as " + c.format.toStdString());
        auto dialog = open(picture);
        type_into(dialog->name_field(), c.typed);
        choose_format(*dialog, c.format);
        ASSERT_TRUE(settle(*dialog));
        const qint64 estimated = dialog->estimated_size();
        ASSERT_GT(estimated, 0);
        EXPECT_EQ(dialog->size_value()->text(), format_file_size(estimated));
        QTest::mouseClick(dialog->save_button(), Qt::LeftButton);
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->saved_path(), QDir::toNativeSeparators(in_folder(c.file)));
        EXPECT_EQ(QFileInfo(in_folder(c.file)).size(), estimated) << "Save writes the bytes it estimated";
        EXPECT_EQ(manager.save_dialog_format(), c.format);
        // Takes away the one expected file, so the check after the loop finds whatever else a save
        // may have left in the folder.
        QFile::remove(in_folder(c.file));
    }
    EXPECT_EQ(entries(folder), QStringList{});
}

TEST_F(SaveImageDialogTest, NamesAndFoldersThatCannotBeUsedDisableSave)
{
    // An empty folder column stands for the fixture's own folder; "shots" in the last row is a
    // relative path and is refused although its file name is good.
    const struct {
        QString name;
        QString folder;
        QString warning;
    } cases[] = {
        {"con.txt", "", "This name is reserved by Windows."},
        {"", "", "Enter a file name."},
        {"a:b", "", "A file name cannot contain any of these characters: \\ / : * ? \" < > |"},
        {"shot.", "", "A file name cannot end with a dot or a space."},
        {"shot", "shots", "Choose a full folder path."},
    };
    auto dialog = open(picture);
    ASSERT_TRUE(settle(*dialog));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " in " + c.folder.toStdString());
        // One dialog serves all rows, so both fields are typed again each time and no row depends
        // on what the one before left in them.
        type_into(dialog->folder_field(), c.folder.isEmpty() ? folder : c.folder);
        type_into(dialog->name_field(), c.name);
        EXPECT_TRUE(dialog->name_warning()->isVisible());
        EXPECT_EQ(dialog->name_warning()->text(), c.warning);
        EXPECT_FALSE(dialog->save_button()->isEnabled());
    }
    type_into(dialog->folder_field(), "\\\\server\\share");
    type_into(dialog->name_field(), "COM0");
    EXPECT_FALSE(dialog->name_warning()->isVisible()) << "a network share is a full path and COM0 is no device";
    EXPECT_TRUE(dialog->save_button()->isEnabled());
}

TEST_F(SaveImageDialogTest, QualityChangesMakeOneEstimateAfterTheLastChange)
{
    auto dialog = open(picture);
    choose_format(*dialog, "JPG");
    ASSERT_TRUE(settle(*dialog));
    // Taken at the starting quality, to be compared with the smaller file at quality 10.
    const qint64 first = dialog->estimated_size();
    QSignalSpy finished(dialog.get(), &SaveImageDialog::encode_finished);
    // The event loop gets no turn between these five changes, so they must collapse into one
    // encoding, that of the last value, 10.
    for (int quality : {80, 60, 40, 20, 10})
        dialog->quality_slider()->setValue(quality);
    EXPECT_EQ(dialog->size_value()->text(), "Estimating...");
    EXPECT_EQ(dialog->estimated_size(), -1) << "the bytes of the old quality are dropped";
    // The signal is awaited and not the label, because the number of finished encodings is what
    // the next line checks.
    ASSERT_TRUE(test::wait_until([&] { return finished.count() > 0; }, 20000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_LT(dialog->estimated_size(), first);
    EXPECT_EQ(dialog->size_value()->text(), format_file_size(dialog->estimated_size()));
    EXPECT_TRUE(dialog->save_button()->isEnabled());
}

TEST_F(SaveImageDialogTest, SizeLimitFindsTheQualityAndKeepsTheStoredOne)
{
    // The limit search moves the slider down to 1, but that is a found value and not the user's
    // choice, so 77 must still be stored after the save.
    manager.set_value("save_dialog_quality", 77);
    auto dialog = open(test::noise_image(800, 600));
    choose_format(*dialog, "JPG");
    // The number is set before the box is ticked, so the limit is already 10 KB when it takes
    // effect.
    dialog->size_limit_input()->setValue(10);
    dialog->size_limit_box()->setChecked(true);
    // With a limit on, the quality is the outcome of the search, so the slider cannot be moved by
    // hand.
    EXPECT_FALSE(dialog->quality_slider()->isEnabled());
    ASSERT_TRUE(settle(*dialog));
    EXPECT_EQ(dialog->quality_slider()->value(), 1) << "noise never fits in 10 KB";
    EXPECT_TRUE(dialog->quality_warning()->isVisible());
    EXPECT_GT(dialog->estimated_size(), 10000);
    ASSERT_TRUE(dialog->save_button()->isEnabled());
    QTest::mouseClick(dialog->save_button(), Qt::LeftButton);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(QFileInfo(in_folder("shot.jpg")).size(), dialog->estimated_size());
    EXPECT_EQ(manager.save_dialog_quality(), 77);
    EXPECT_TRUE(manager.save_dialog_size_limited());
    EXPECT_EQ(manager.save_dialog_size_limit_kb(), 10);

    // The second dialog reads the settings the first one stored, with the limit still on, and must
    // still drop the quality controls for PNG.
    dialog = open(picture);
    choose_format(*dialog, "PNG");
    // isVisibleTo asks whether the block itself is hidden within the dialog, whether or not the
    // dialog is on screen.
    EXPECT_FALSE(dialog->quality_block()->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->resize_hint()->text(), "PNG format is lossless and does not support quality adjustment.");
    ASSERT_TRUE(settle(*dialog));
    EXPECT_EQ(dialog->preview()->encoded_image(), QImage()) << "nothing to decode for a lossless format";
}

TEST_F(SaveImageDialogTest, SavePressedBeforeTheEstimateWritesOnceItArrives)
{
    // A file of this name would raise the replace question, for which no answer is queued here.
    QFile::remove(in_folder("shot.png"));
    auto dialog = open(test::noise_image(600, 400));
    // Clicked without settle(), so there are no bytes to write yet and the dialog has to remember
    // the save.
    QTest::mouseClick(dialog->save_button(), Qt::LeftButton);
    ASSERT_TRUE(dialog->save_pending()) << "the first estimate had not started yet";
    EXPECT_FALSE(dialog->save_button()->isEnabled());
    EXPECT_FALSE(dialog->settings_panel()->isEnabled()) << "the panel waits with the save";
    ASSERT_TRUE(test::wait_until([&] { return dialog->result() == QDialog::Accepted; }, 20000));
    EXPECT_TRUE(dialog->settings_panel()->isEnabled());
    // The file must hold the bytes of the very estimate the save waited for.
    EXPECT_EQ(QFileInfo(in_folder("shot.png")).size(), dialog->estimated_size());
}

TEST_F(SaveImageDialogTest, PendingSaveWhoseEncodingFailsLeavesTheOldFile)
{
    // JPEG holds no side longer than 65535 pixels, so this encoding fails.
    QFile old(in_folder("wide.jpg"));
    // An older file has to stand there, since the test is about what a failed save leaves of it.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the file the user has");
    old.close();
    auto dialog = open(QImage(70000, 2, QImage::Format_RGB32), "wide");
    choose_format(*dialog, "JPG");
    // "Yes" answers the replace question, which comes first; "OK" closes the failure box once the
    // encoding has given up.
    answers.press("Yes");
    answers.press("OK");
    QTest::mouseClick(dialog->save_button(), Qt::LeftButton);
    // A failed save does not close the dialog, so the wait is for both boxes to be answered and
    // not for a result.
    ASSERT_TRUE(test::wait_until([&] { return answers.all_answered(); }, 30000));
    ASSERT_EQ(answers.boxes().size(), 2);
    EXPECT_EQ(answers.boxes()[1], "Save Failed: This format cannot hold an image of this size.");
    EXPECT_FALSE(dialog->save_pending());
    // The panel must come back so that another format or size can be chosen, while Save stays off
    // because there are no bytes to write.
    EXPECT_TRUE(dialog->settings_panel()->isEnabled());
    EXPECT_FALSE(dialog->save_button()->isEnabled());
    EXPECT_EQ(dialog->size_value()->text(), "This format cannot hold an image of this size.");
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(read_file(in_folder("wide.jpg")), "the file the user has");
    EXPECT_EQ(entries(folder), QStringList{"wide.jpg"});
}

TEST_F(SaveImageDialogTest, FailedWriteKeepsTheOldFileAndTheDialogOpen)
{
    test::SmallDisk disk(sandbox.path() + "/disk", 256);
    if (!disk.available())
        GTEST_SKIP() << "no right to mount a small file system here";
    const QString target = QDir(disk.folder()).filePath("shot.png");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    // Made read-only only now, since the earlier file could not have been created afterwards.
    ASSERT_TRUE(disk.make_read_only());
    auto dialog = open(picture);
    // The fixture's folder lies on the ordinary disk, so the small one has to be typed in.
    type_into(dialog->folder_field(), disk.folder());
    ASSERT_TRUE(settle(*dialog));
    answers.press("Yes");
    answers.press("OK");
    QTest::mouseClick(dialog->save_button(), Qt::LeftButton);
    ASSERT_TRUE(answers.all_answered());
    // The second box is the failure; value(1) gives an empty text instead of stopping the program
    // when that box never came.
    EXPECT_EQ(answers.boxes().value(1), "Save Failed: " + QDir::toNativeSeparators(target) + "\nRead-only file system");
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    // The estimate is still good after a failed write, so Save can be pressed again, perhaps with
    // another folder.
    EXPECT_TRUE(dialog->save_button()->isEnabled());
    EXPECT_EQ(read_file(target), "earlier");
    EXPECT_EQ(entries(disk.folder()), QStringList{"shot.png"});
    EXPECT_TRUE(manager.save_dialog_format().isEmpty()) << "nothing stored after a failed save";
}

// A write the system refuses names the file and, below it, the reason the write gave, in the
// dialog's box and in a quick save's alike.
TEST_F(SaveImageDialogTest, AFailedWriteSaysWhyBesideThePath)
{
    int made = 0;
    for (const test::WriteFaultCase& c : test::WRITE_FAULTS) {
        SCOPED_TRACE(c.name);
        // A new number each round, why-1.png and then why-2.png, so no round meets a file of an
        // earlier one and gets the replace question.
        const QString target = in_folder(QStringLiteral("why-%1.png").arg(++made));
        {
            auto dialog = open(picture, QFileInfo(target).completeBaseName());
            ASSERT_TRUE(settle(*dialog));
            answers.press("OK");
            // Set after the estimate has settled and lifted at the end of the block, so the fault
            // is in force for the click and not for the quick save below.
            const test::ScopedWriteFault fault(c.fault);
            QTest::mouseClick(dialog->save_button(), Qt::LeftButton);
            ASSERT_TRUE(answers.all_answered());
        }
        // The list of boxes grows over the rounds, so the newest one is its last entry.
        const QString box = answers.boxes().value(answers.boxes().size() - 1);
        EXPECT_TRUE(box.startsWith("Save Failed: " + QDir::toNativeSeparators(folder) + QDir::separator()))
            << box.toStdString();
        EXPECT_TRUE(box.endsWith(QStringLiteral(".png\n") + c.reason)) << box.toStdString();

        // The quick save through its own road: its result carries the write's reason to the box.
        manager.set_save_path_override(folder);
        // The lambda ends the fault with the save, so the report below is made after writing works
        // again and must rely on the reason stored in the result.
        const QuickSaveResult quick = [&] {
            const test::ScopedWriteFault fault(c.fault);
            return quick_save_image(picture, manager);
        }();
        manager.set_save_path_override({});
        ASSERT_FALSE(quick.written);
        ASSERT_FALSE(quick.path.isEmpty());
        answers.press("OK");
        report_quick_save(quick, nullptr);
        ASSERT_TRUE(answers.all_answered());
        EXPECT_EQ(answers.boxes().value(answers.boxes().size() - 1),
                  "Save Failed: " + QDir::toNativeSeparators(quick.path) + "\n" + c.reason);
    }
    // A write that gave no reason: the path alone.
    const QString target = in_folder(QStringLiteral("why-1.png"));
    EXPECT_EQ(save_failure_text(target, {}), QDir::toNativeSeparators(target));
}

TEST_F(SaveImageDialogTest, ReplacingIsAskedAndRefusingKeepsTheFile)
{
    QFile old(in_folder("shot.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("mine");
    old.close();
    auto dialog = open(picture);
    ASSERT_TRUE(settle(*dialog));
    // Only one answer is queued: after a "No" there must be no second box, which the exact list
    // below confirms.
    answers.press("No");
    QTest::mouseClick(dialog->save_button(), Qt::LeftButton);
    EXPECT_EQ(answers.boxes(), QStringList{"Replace File: shot.png already exists.\nReplace it?"});
    EXPECT_EQ(read_file(in_folder("shot.png")), "mine");
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

TEST_F(SaveImageDialogTest, SizeFieldsFollowTheLockAndTheirBounds)
{
    auto dialog = open(QImage(1000, 10, QImage::Format_RGB32));
    dialog->aspect_lock()->setChecked(true);
    EXPECT_TRUE(manager.save_dialog_aspect_locked());
    // 1 of 1000 pixels would scale the height of 10 to 0.01, so it is held at 1.
    dialog->width_field()->setValue(1);
    EXPECT_EQ(dialog->target_size(), QSize(1, 1)) << "the locked height never reaches 0";
    EXPECT_TRUE(dialog->reset_size_button()->isEnabled());
    // The bound is four times the image's width, 4 x 1000, and the locked height follows to 4 x
    // 10.
    dialog->width_field()->setValue(999999);
    EXPECT_EQ(dialog->width_field()->value(), 4000);
    EXPECT_EQ(dialog->target_size(), QSize(4000, 40));
    // Switching the unit keeps the size: 4000 of 1000 pixels reads as 400, which is also the bound
    // in percent.
    dialog->resize_mode_switch()->setCurrentItem("percent");
    EXPECT_EQ(dialog->width_field()->maximum(), 400);
    EXPECT_EQ(dialog->width_field()->value(), 400);
    dialog->aspect_lock()->setChecked(false);
    // In percent mode 50 means half of the 10 rows, so 5; with the lock off the width stays at
    // 4000.
    dialog->height_field()->setValue(50);
    EXPECT_EQ(dialog->target_size(), QSize(4000, 5));
    QTest::mouseClick(dialog->reset_size_button(), Qt::LeftButton);
    EXPECT_EQ(dialog->target_size(), QSize(1000, 10));
    EXPECT_FALSE(dialog->reset_size_button()->isEnabled());
    EXPECT_FALSE(dialog->view_mode_switch()->isEnabled()) << "PNG at the image's size looks the same encoded";
    ASSERT_TRUE(settle(*dialog));
    // 200 percent of 1000 gives 2000, and the height stays at 10 because the lock is still off.
    dialog->width_field()->setValue(200);
    ASSERT_TRUE(settle(*dialog));
    EXPECT_EQ(dialog->preview()->shown_image().size(), QSize(2000, 10));
}

TEST_F(SaveImageDialogTest, ClassicLinkSwitchesEveryLaterSaveToTheSystemDialog)
{
    EXPECT_TRUE(use_modern_save_dialog(&manager));
    answers.press("Yes");
    // The link is followed once the dialog is on screen, on a turn of the dialog's own loop.
    QTimer follow;
    // exec_save_image_dialog does not return while the dialog is open, so the link has to be
    // followed from inside its loop. With an interval of 0 the timer looks for the dialog on each
    // turn until it is visible.
    QObject::connect(&follow, &QTimer::timeout, [&follow] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<SaveImageDialog*>(window); dialog && dialog->isVisible()) {
                // Stopped first, because following the link opens a question whose own loop would
                // let the timer fire again.
                follow.stop();
                emit dialog->classic_link()->linkActivated("classic");
            }
    });
    follow.start(0);
    const SaveDialogResult result = exec_save_image_dialog(nullptr, picture, "shot", &manager);
    EXPECT_EQ(result.status, SaveDialogStatus::UseClassic);
    EXPECT_TRUE(result.path.isEmpty());
    EXPECT_EQ(manager.save_dialog_style(), "classic");
    EXPECT_FALSE(use_modern_save_dialog(&manager));
    EXPECT_EQ(entries(folder), QStringList{});
}

TEST_F(SaveImageDialogTest, NullImageIsRefusedWithoutADialog)
{
    // The refusal is one message box; the caller gets the same status as after a cancel.
    answers.press("OK");
    const SaveDialogResult result = exec_save_image_dialog(nullptr, QImage(), "shot", &manager);
    EXPECT_EQ(result.status, SaveDialogStatus::Cancelled);
    EXPECT_EQ(answers.boxes(), QStringList{"Save Failed: There is no image to save."});
}

TEST_F(SaveImageDialogTest, SmallImageOpensAtTheMinimumSizeCentred)
{
    // screenAt gives null when the pointer is on no screen, and the primary screen is taken then.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    const QRect avail = (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
    auto dialog = open(test::noise_image(100, 100));
    // A screen narrower than the dialog's least width gets that width.
    const int least = dialog->minimumSizeHint().width();
    // At 100 % scale a screen 1000 pixels wide gives 800, as 80 percent of it is below 860; a wide
    // one gives 860.
    EXPECT_EQ(dialog->width(), std::max(least, std::min(dialog_px(860), int(0.8 * avail.width()))));
    EXPECT_GE(dialog->height(), std::min(dialog_px(600), avail.height()));
    // One pixel of difference is allowed, since an odd remainder cannot be halved evenly.
    EXPECT_LE(std::abs(dialog->geometry().center().x() - avail.center().x()), 1);
}

// Some rows fix the order of the checks: "aux " is refused for its last blank before it counts as
// a device name, while the leading blank of " aux" does not hide the device. Only the part before
// the first dot is compared, so "Nul.tar.gz" is refused and "console" passes.
TEST(SaveFileNameCheck, RefusesWhatWindowsRefuses)
{
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"shot", ""},
        {"COM0", ""},
        {"console", ""},
        {"   ", "Enter a file name."},
        {"a/b", "A file name cannot contain any of these characters: \\ / : * ? \" < > |"},
        {"tab\there", "A file name cannot contain any of these characters: \\ / : * ? \" < > |"},
        {"name.", "A file name cannot end with a dot or a space."},
        {"aux ", "A file name cannot end with a dot or a space."},
        {" aux", "This name is reserved by Windows."},
        {"LPT1", "This name is reserved by Windows."},
        {"con.txt", "This name is reserved by Windows."},
        {"Nul.tar.gz", "This name is reserved by Windows."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validate_save_file_name(c.name), QString(c.error)) << c.name;
}

} // namespace
} // namespace velqa
