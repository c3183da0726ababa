// The saving service: names from the rules, the reservation that keeps two saves apart, the
// folder it falls back to, the background save's one report, and a save as a transaction.
#include "core/background_tasks.h"
#include "platform/base/durable_files.h"
#include "save/file_reservation.h"
#include "save/image_writing.h"
#include "save/save_service.h"
#include "save_test_support.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include <atomic>
#include <mutex>
#include <stdexcept>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Runs the service against a temporary settings file and reads the result back from the disk, the
// log and the returned outcomes. SetUp only stores the path of a nested folder that does not exist
// yet, so the service has to create it when a save needs it. The members are built in order, since
// the store needs the sandbox, the manager the store and the service the manager. Later tests make
// writes fail, fill a small disk or kill a saving child process, and then look at which files are
// left.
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
        // The name comes from the clock, so the second is noted before the saves and compared
        // again after them; if both readings agree, the two saves lie within it.
        const QString second = QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss");
        const auto first = service.save_qimage(picture, {}, {}, {}, "png", SaveOptions{});
        const auto next = service.save_qimage(picture, {}, {}, {}, "png", SaveOptions{});
        if (QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss") != second) {
            // The straddling pair's files would take the next second's first name.
            for (const auto& outcome : {first, next})
                if (outcome)
                    QFile::remove(outcome->path);
            continue;
        }
        // Both results are optional and are empty when no name was found, so they are checked
        // before being read.
        ASSERT_TRUE(first && next);
        EXPECT_TRUE(first->ok && next->ok);
        EXPECT_EQ(first->path, in_folder(second + ".png"));
        EXPECT_EQ(next->path, in_folder(second + "_1.png"));
        return;
    }
    // Reached only when all five pairs crossed a second boundary.
    FAIL() << "no two saves fell into one second";
}

TEST_F(SaveServiceTest, KindTextChoosesTheRuleAndSuffixAndExtensionFollow)
{
    // The kind text picks the entry: an empty one takes the first, "pinned" the second, and any
    // other text used below the third, where it replaces {prefix}.
    manager.set_value("save_filename_patterns", QStringList({"shot_{time}.PNG", "pin", "{prefix}"}));
    const QRegularExpression shot("/shot_\\d{8}_\\d{6}_edited\\.jpg$");
    // " JPEG" is trimmed and becomes the ending .jpg; the pattern's own ".PNG" is dropped, so the
    // suffix follows the time directly.
    const auto saved = service.save_qimage(picture, {}, {}, "edited", " JPEG", SaveOptions{});
    ASSERT_TRUE(saved && saved->ok);
    EXPECT_TRUE(shot.match(saved->path).hasMatch()) << saved->path.toStdString();
    // The format is read from the file's content, as the name alone would not show what was
    // written.
    EXPECT_EQ(QImageReader(saved->path).format(), "jpeg");

    EXPECT_EQ(service.target_path({}, "pinned", {}, "bmp"), in_folder("pin.bmp"));
    EXPECT_EQ(service.target_path({}, "Long Screenshot_Vertical", {}, "pdf"),
              in_folder("Long Screenshot_Vertical.pdf"));
    // A relative folder is no folder of the user's: the configured one is used.
    EXPECT_EQ(service.target_path("relative/dir", "pinned", {}, "png"), in_folder("pin.png"));
    const QString own = sandbox.path() + "/own";
    // An absolute folder is used as given, and the suffix "x" is joined to the name with an
    // underscore.
    EXPECT_EQ(service.target_path(own, "pinned", "x", "webp"), own + "/pin_x.webp");
    // target_path only holds the name and writes no image; size() is 0 for a missing file as well
    // as for an empty one.
    EXPECT_EQ(QFileInfo(own + "/pin_x.webp").size(), 0);
}

TEST_F(SaveServiceTest, TooLargeForJpegIsWrittenAsPng)
{
    const QImage wide(70000, 100, QImage::Format_RGB32);
    const SaveOptions options;
    // The width of 70000 is beyond the 65535 pixels JPEG can hold, so the format is changed before
    // the service is called and the file name gets the matching ending.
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
    // Narrow rights are set on the old file because a new file put in its place would otherwise
    // come with the default ones.
    const QFile::Permissions owner_only = QFile::ReadOwner | QFile::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(path, owner_only));
    // With an explicit path the name rules and the configured folder play no part, and the
    // existing file is replaced without a number being added.
    const auto saved = service.save_qimage(picture, {}, {}, {}, {}, SaveOptions{}, path);
    ASSERT_TRUE(saved && saved->ok);
    EXPECT_EQ(saved->path, path);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_EQ((QFile::permissions(path) & others).toInt(), 0) << "the replaced file's rights are kept";
    // The reader picks its own pixel format, so the image is brought to RGB32 before the
    // comparison.
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_FALSE(QDir(folder).exists()) << "an explicit path creates no save folder";
    // A null image gives an empty result, not an outcome that says it failed.
    EXPECT_FALSE(service.save_qimage(QImage(), {}, {}, {}, {}, SaveOptions{}));
}

TEST_F(SaveServiceTest, ExhaustedNamesAreReportedAndLogged)
{
    manager.set_value("save_filename_patterns", QStringList({"name"}));
    QDir().mkpath(folder);
    // Takes name.png and then name_1.png up to name_9999.png, which are all 10000 names the
    // service tries.
    for (int n = 0; n < kReservationAttempts; ++n) {
        QFile taken(in_folder(n == 0 ? "name.png" : QStringLiteral("name_%1.png").arg(n)));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    try {
        // target_path throws when it finds no name, whereas the two save calls below turn the same
        // error into a log line and an empty result.
        service.target_path({}, {}, {}, "png");
        FAIL() << "a name was reserved";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No free screenshot filename after 10000 attempts");
    }
    test::LogCapture log;
    EXPECT_FALSE(service.save_qimage(picture, {}, {}, {}, "png", SaveOptions{}));
    EXPECT_FALSE(service.save_qimage_async(picture, {}, {}, {}, "png", SaveOptions{},
                                           [](bool, const QString&, const QString&) {}));
    // One line from the direct save and one from the background save.
    EXPECT_EQ(log.text().count(
                  "Save failed: no file name could be determined (No free screenshot filename after 10000 attempts)"),
              2)
        << log.text().toStdString();
}

TEST_F(SaveServiceTest, UncreatableFolderIsReported)
{
    // A plain file stands where the parent folder "shots" would have to be, so the folder below it
    // cannot be made.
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
    // When the folder cannot be made, the bare file name comes back and the reason goes to the
    // log.
    EXPECT_EQ(ensure_save_directory(manager, "a.png"), "a.png");
    EXPECT_TRUE(log.text().contains("Unable to create the save folder: " + folder + " (")) << log.text().toStdString();
}

// Filled in by the callback on the saving thread and read by the test, so both sides take the
// lock. It is held by a shared pointer, so a save that outlasts a failed test still has a place to
// write to.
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
    // The call returns the reserved path at once, while the image is still to be written by a
    // background task.
    const auto reserved =
        service.save_qimage_async(picture, {}, "pinned", {}, "webp", SaveOptions{},
                                  [report, caller](bool written, const QString& path, const QString&) {
                                      std::lock_guard guard(report->lock);
                                      ++report->calls;
                                      report->written = written;
                                      report->path = path;
                                      report->on_other_thread = QThread::currentThread() != caller;
                                  });
    ASSERT_TRUE(reserved);
    // Its marker holds the name until the write links the file there (the marker goes after).
    EXPECT_TRUE(is_reserved(*reserved) || QFileInfo::exists(*reserved)) << "the name is held before the write";
    // Waits before taking the lock; holding it here would block the callback that the wait depends
    // on.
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
    // The name is still reserved for an unknown format, since the failure only shows when the
    // background task encodes the image.
    const auto reserved = service.save_qimage_async(picture, {}, {}, {}, "no-such-format", SaveOptions{},
                                                    [report](bool written, const QString& path, const QString&) {
                                                        std::lock_guard guard(report->lock);
                                                        ++report->calls;
                                                        report->written = written;
                                                        report->path = path;
                                                        // Thrown after the report is filled in: the
                                                        // exception must neither end the program nor bring a
                                                        // second call.
                                                        throw std::runtime_error("a careless caller");
                                                    });
    ASSERT_TRUE(reserved);
    ASSERT_TRUE(wait_for_background_tasks(30));
    std::lock_guard guard(report->lock);
    EXPECT_EQ(report->calls, 1);
    EXPECT_FALSE(report->written);
    // The failed save has to give its name back, with no empty file left under it.
    EXPECT_FALSE(QFileInfo::exists(*reserved));
}

TEST_F(SaveServiceTest, NullImageOrRefusedTaskStartsNothing)
{
    bool called = false;
    EXPECT_FALSE(service.save_qimage_async(QImage(), {}, {}, {}, "png", SaveOptions{},
                                           [&called](bool, const QString&, const QString&) { called = true; }));

    // From here until end_update_preparation no background task is accepted, so the save gets as
    // far as reserving a name and is then turned away.
    ASSERT_TRUE(begin_update_preparation());
    test::LogCapture log;
    const auto refused = service.save_qimage_async(picture, {}, {}, {}, "png", SaveOptions{},
                                                   [&called](bool, const QString&, const QString&) { called = true; });
    // Ended before the checks, so later tests in the same process can start tasks again.
    end_update_preparation();
    EXPECT_FALSE(refused);
    // Neither the null image nor the refused task may call back; the caller learns of both from
    // the empty result.
    EXPECT_FALSE(called);
    EXPECT_TRUE(QDir(folder).isEmpty()) << "the reservation is given back";
    EXPECT_TRUE(log.text().contains(QRegularExpression("Save failed \\S+\\.png: Application is preparing to update")))
        << log.text().toStdString();
}

// A save is a transaction: a full disk, a refused write or sync, a read-only folder or a kill at
// any moment leaves the earlier file as it was and no file under a finished name that does not
// hold the whole image; a failure is logged with its reason and gives the reserved name back.

QStringList files_in(const QString& folder)
{
    // Hidden and system files are included, because temporaries and name markers would not show in
    // a plain listing.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(SaveServiceTest, AFailedWriteOrSyncLeavesNoFileAndTheEarlierOneAsItWas)
{
    // Larger than the page after which one fault strikes.
    const QImage noise = test::noise_image(80, 60);
    QDir().mkpath(folder);
    const QString kept = QDir(folder).filePath("kept.png");
    // Written before any fault is set, so there is a good file to compare with after each round.
    ASSERT_TRUE(write_image_file(noise, kept, {}, SaveOptions{}));
    const QByteArray before = bytes_of(kept);
    for (const test::WriteFaultCase& c : test::WRITE_FAULTS) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each fault is lifted before the next one is set, and the
        // new log holds the reason of this round alone.
        const test::ScopedWriteFault fault(c.fault);
        test::LogCapture log;
        // Two ways are tried under each fault: a new name from the rules, and an existing file
        // given by its path.
        const std::optional<SaveOutcome> quick = service.save_qimage(noise, {}, {}, {}, "png", SaveOptions{});
        ASSERT_TRUE(quick);
        EXPECT_FALSE(quick->ok);
        const std::optional<SaveOutcome> over = service.save_qimage(noise, {}, {}, {}, "bmp", SaveOptions{}, kept);
        ASSERT_TRUE(over);
        EXPECT_FALSE(over->ok);
        // Compared byte by byte, as a file cut short or written anew could still exist under the
        // same name.
        EXPECT_EQ(bytes_of(kept), before);
        // Hidden files count: no temporary is left, and no marker holds the name any more.
        EXPECT_EQ(files_in(folder), QStringList{"kept.png"});
        EXPECT_TRUE(log.text().contains("Save failed " + QDir::toNativeSeparators(quick->path) + ": " + c.reason))
            << log.text().toStdString();
    }
}

TEST_F(SaveServiceTest, AQuickSaveOntoAFullOrReadOnlyDiskLeavesNoFileUnderItsName)
{
    test::SmallDisk disk(sandbox.path() + "/disk", 256);
    if (!disk.available())
        GTEST_SKIP() << "no right to mount a small file system here";
    manager.set_screenshot_save_path(disk.folder());
    // Uses up the space first, so the save after it meets a full disk.
    disk.fill("filler");
    test::LogCapture log;
    // A picture smaller than one write buffer: only the last flush meets the full disk.
    const std::optional<SaveOutcome> full = service.save_qimage(picture, {}, {}, {}, "png", SaveOptions{});
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->ok);
    EXPECT_EQ(files_in(disk.folder()), QStringList{"filler"});
    EXPECT_TRUE(
        log.text().contains("Save failed " + QDir::toNativeSeparators(full->path) + ": No space left on device"))
        << log.text().toStdString();

    // Removed while the disk can still be written to; the last check then expects an empty folder.
    QFile::remove(QDir(disk.folder()).filePath("filler"));
    ASSERT_TRUE(disk.make_read_only());
    const std::optional<SaveOutcome> read_only = service.save_qimage(picture, {}, {}, {}, "png", SaveOptions{});
    // Both endings are accepted: no name could be reserved, or one was and the write failed.
    EXPECT_FALSE(read_only && read_only->ok);
    EXPECT_TRUE(files_in(disk.folder()).isEmpty()) << files_in(disk.folder()).join(", ").toStdString();
}

// A child saves without pause and is killed at a different moment of a save each round: every
// file under a finished name holds the whole image; only hidden leftovers may stay.
TEST_F(SaveServiceTest, AKillAtAnyMomentLeavesNoHalfFileUnderAFinishedName)
{
    // The child program is expected next to the test program.
    const QString child = QCoreApplication::applicationDirPath() + "/save_kill_child";
    ASSERT_TRUE(QFileInfo(child).isExecutable()) << child.toStdString();
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        QProcess process;
        // The child gets its own settings file, so it does not share the one this test has open.
        process.start(child, {folder, sandbox.path() + "/child.ini"});
        // Killed just after its n-th save: somewhere in the next one, as the pipe happens to lag.
        const int saves = 1 + static_cast<int>(random.bounded(4));
        int seen = 0;
        // Counts the child's finished saves from the whole lines it has printed so far. The wait
        // also ends when the child stops by itself, so a broken start does not use up the 30
        // seconds.
        ASSERT_TRUE(test::wait_until(
            [&] {
                while (process.canReadLine())
                    seen += process.readLine().startsWith("saved") ? 1 : 0;
                return seen >= saves || process.state() == QProcess::NotRunning;
            },
            30000));
        // A child that had already ended would not have been killed in the middle of anything, so
        // the round would prove nothing.
        ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
        // kill() gives the child no chance to tidy up, which is why hidden leftovers are passed
        // over below.
        process.kill();
        ASSERT_TRUE(process.waitForFinished(10000));
        for (const QString& name : files_in(folder)) {
            if (name.startsWith('.'))
                continue;
            SCOPED_TRACE(name.toStdString());
            QImageReader reader(QDir(folder).filePath(name));
            // Decodes the whole file and not just its header; when that fails the image is null
            // and its size is not the 400 x 300 of the child's picture.
            const QImage image = reader.read();
            EXPECT_EQ(image.size(), QSize(400, 300)) << reader.errorString().toStdString();
            // Cleared so that the next round checks only the files of its own child.
            QFile::remove(QDir(folder).filePath(name));
        }
    }
}

} // namespace
} // namespace velqa
