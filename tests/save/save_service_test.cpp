// The saving service: names from the rules, the reservation that keeps two saves apart, the
// folder it falls back to, and the background save's one report.
#include "core/background_tasks.h"
#include "save/file_reservation.h"
#include "save/save_service.h"
#include "save_test_support.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include <atomic>
#include <mutex>
#include <stdexcept>

#include <gtest/gtest.h>

namespace velqa {
namespace {

class SaveServiceTest : public ::testing::Test {
  protected:
    void SetUp() override { manager.set_screenshot_save_path(folder); }
    QString in_folder(const QString& name) const { return QDir(folder).filePath(name); }

    test::Sandbox sandbox;
    QSettings store{sandbox.path() + "/settings.ini", QSettings::IniFormat};
    ToolSettingsManager manager{&store, nullptr};
    QString folder = sandbox.path() + "/shots/deeper";
    SaveService service{&manager};
    QImage picture = test::noise_image(32, 24);
};

TEST_F(SaveServiceTest, TwoSavesInOneSecondGetTheNameAndItsFirstNumber)
{
    // The two saves must fall into one second; a pair that straddles a second boundary is not
    // the case under test, so it is taken again.
    for (int pair = 0; pair < 5; ++pair) {
        const QString second = QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss");
        const auto first = service.save_qimage(picture, {}, {}, {}, "png", SaveOptions{});
        const auto next = service.save_qimage(picture, {}, {}, {}, "png", SaveOptions{});
        if (QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss") != second)
            continue;
        ASSERT_TRUE(first && next);
        EXPECT_TRUE(first->ok && next->ok);
        EXPECT_EQ(first->path, in_folder(second + ".png"));
        EXPECT_EQ(next->path, in_folder(second + "_1.png"));
        return;
    }
    FAIL() << "no two saves fell into one second";
}

TEST_F(SaveServiceTest, KindTextChoosesTheRuleAndSuffixAndExtensionFollow)
{
    manager.set_value("save_filename_patterns", QStringList({"shot_{time}.PNG", "pin", "{prefix}"}));
    const QRegularExpression shot("/shot_\\d{8}_\\d{6}_edited\\.jpg$");
    const auto saved = service.save_qimage(picture, {}, {}, "edited", " JPEG", SaveOptions{});
    ASSERT_TRUE(saved && saved->ok);
    EXPECT_TRUE(shot.match(saved->path).hasMatch()) << saved->path.toStdString();
    EXPECT_EQ(QImageReader(saved->path).format(), "jpeg");

    EXPECT_EQ(service.target_path({}, "pinned", {}, "bmp"), in_folder("pin.bmp"));
    EXPECT_EQ(service.target_path({}, "Long Screenshot_Vertical", {}, "pdf"),
              in_folder("Long Screenshot_Vertical.pdf"));
    // A relative folder is no folder of the user's: the configured one is used.
    EXPECT_EQ(service.target_path("relative/dir", "pinned", {}, "png"), in_folder("pin.png"));
    const QString own = sandbox.path() + "/own";
    EXPECT_EQ(service.target_path(own, "pinned", "x", "webp"), own + "/pin_x.webp");
    EXPECT_EQ(QFileInfo(own + "/pin_x.webp").size(), 0);
}

TEST_F(SaveServiceTest, TooLargeForJpegIsWrittenAsPng)
{
    const QImage wide(70000, 100, QImage::Format_RGB32);
    const SaveOptions options;
    const QString format = format_for_image_size("jpeg", wide.width(), wide.height(), options);
    const auto saved = service.save_qimage(wide, {}, "pinned", {}, format, options);
    ASSERT_TRUE(saved && saved->ok);
    EXPECT_TRUE(saved->path.endsWith(".png"));
    EXPECT_EQ(QImageReader(saved->path).format(), "png");
}

TEST_F(SaveServiceTest, ExplicitPathIsWrittenExactlyThereAndReplaced)
{
    const QString path = sandbox.path() + "/chosen.png";
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    const auto saved = service.save_qimage(picture, {}, {}, {}, {}, SaveOptions{}, path);
    ASSERT_TRUE(saved && saved->ok);
    EXPECT_EQ(saved->path, path);
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_FALSE(QDir(folder).exists()) << "an explicit path creates no save folder";
    EXPECT_FALSE(service.save_qimage(QImage(), {}, {}, {}, {}, SaveOptions{}));
}

TEST_F(SaveServiceTest, ExhaustedNamesAreReportedAndLogged)
{
    manager.set_value("save_filename_patterns", QStringList({"name"}));
    QDir().mkpath(folder);
    for (int n = 0; n < kReservationAttempts; ++n) {
        QFile taken(in_folder(n == 0 ? "name.png" : QStringLiteral("name_%1.png").arg(n)));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    try {
        service.target_path({}, {}, {}, "png");
        FAIL() << "a name was reserved";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No free screenshot filename after 10000 attempts");
    }
    test::LogCapture log;
    EXPECT_FALSE(service.save_qimage(picture, {}, {}, {}, "png", SaveOptions{}));
    EXPECT_FALSE(service.save_qimage_async(picture, {}, {}, {}, "png", SaveOptions{}, [](bool, const QString&) {}));
    EXPECT_EQ(log.text().count(
                  "Save failed: no file name could be determined (No free screenshot filename after 10000 attempts)"),
              2)
        << log.text().toStdString();
}

TEST_F(SaveServiceTest, UncreatableFolderIsReported)
{
    QFile blocker(sandbox.path() + "/shots");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        service.target_path({}, {}, {}, "png");
        FAIL() << "a path under a file was reserved";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unable to create screenshot directory");
    }
    test::LogCapture log;
    EXPECT_EQ(ensure_save_directory(manager, "a.png"), "a.png");
    EXPECT_TRUE(log.text().contains("Unable to create the save folder: " + folder + " (")) << log.text().toStdString();
}

struct Report {
    std::mutex lock;
    int calls = 0;
    bool written = false;
    QString path;
    bool on_other_thread = false;
};

TEST_F(SaveServiceTest, BackgroundSaveReportsOnceFromItsOwnThread)
{
    auto report = std::make_shared<Report>();
    QThread* const caller = QThread::currentThread();
    const auto reserved = service.save_qimage_async(picture, {}, "pinned", {}, "webp", SaveOptions{},
                                                    [report, caller](bool written, const QString& path) {
                                                        std::lock_guard guard(report->lock);
                                                        ++report->calls;
                                                        report->written = written;
                                                        report->path = path;
                                                        report->on_other_thread = QThread::currentThread() != caller;
                                                    });
    ASSERT_TRUE(reserved);
    EXPECT_TRUE(QFileInfo::exists(*reserved)) << "the name is held before the write";
    ASSERT_TRUE(wait_for_background_tasks(30));
    std::lock_guard guard(report->lock);
    EXPECT_EQ(report->calls, 1);
    EXPECT_TRUE(report->written);
    EXPECT_EQ(report->path, *reserved);
    EXPECT_TRUE(report->on_other_thread);
    EXPECT_EQ(QImageReader(*reserved).format(), "webp");
}

TEST_F(SaveServiceTest, FailedBackgroundSaveReportsFalseAndLeavesNoPlaceholder)
{
    auto report = std::make_shared<Report>();
    const auto reserved = service.save_qimage_async(picture, {}, {}, {}, "no-such-format", SaveOptions{},
                                                    [report](bool written, const QString& path) {
                                                        std::lock_guard guard(report->lock);
                                                        ++report->calls;
                                                        report->written = written;
                                                        report->path = path;
                                                        throw std::runtime_error("a careless caller");
                                                    });
    ASSERT_TRUE(reserved);
    ASSERT_TRUE(wait_for_background_tasks(30));
    std::lock_guard guard(report->lock);
    EXPECT_EQ(report->calls, 1);
    EXPECT_FALSE(report->written);
    EXPECT_FALSE(QFileInfo::exists(*reserved));
}

TEST_F(SaveServiceTest, NullImageOrRefusedTaskStartsNothing)
{
    bool called = false;
    EXPECT_FALSE(service.save_qimage_async(QImage(), {}, {}, {}, "png", SaveOptions{},
                                           [&called](bool, const QString&) { called = true; }));

    ASSERT_TRUE(begin_update_preparation());
    test::LogCapture log;
    const auto refused = service.save_qimage_async(picture, {}, {}, {}, "png", SaveOptions{},
                                                   [&called](bool, const QString&) { called = true; });
    end_update_preparation();
    EXPECT_FALSE(refused);
    EXPECT_FALSE(called);
    EXPECT_TRUE(QDir(folder).isEmpty()) << "the reservation is given back";
    EXPECT_TRUE(log.text().contains(QRegularExpression("Save failed \\S+\\.png: Application is preparing to update")))
        << log.text().toStdString();
}

} // namespace
} // namespace velqa
