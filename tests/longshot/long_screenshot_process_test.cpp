// The long screenshot of the command line as a user finishes it, with the default settings and no
// velqa running: the session over a shown picture ends through its "Finish and save" button, the
// picture is copied and written as a file (into the folder the command line names, else the
// automatic save folder), and the start returns 0 only once that file is there; a plain area with
// nothing scrolled gives one frame's picture; a folder that cannot be made ends the start failing
// with the reason, beside a resident velqa as alone; a resident that ends mid-session fails the
// start that waits for it.
#include "tests/app/program_run.h"
#include "tests/support/accessible_controls.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>

namespace velqa::test {
namespace {

const QRect PICTURE_AREA(260, 220, 320, 240);

// Coloured blocks of 8 x 8 pixels: a frame with features to match, unchanged on its way to the
// screen.
QImage block_picture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < size.height(); y += 8)
        for (int x = 0; x < size.width(); x += 8) {
            const QRgb colour = qRgb(random() & 0xff, random() & 0xff, random() & 0xff);
            for (int dy = 0; dy < 8 && y + dy < size.height(); ++dy)
                for (int dx = 0; dx < 8 && x + dx < size.width(); ++dx)
                    picture.setPixel(x + dx, y + dy, colour);
        }
    return picture;
}

// The files under a folder, however deep.
QStringList files_under(const QString& folder)
{
    QStringList files;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    return files;
}

class LongScreenshotProcess : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The session's debug lines say when it has taken its first frame.
        QSettings(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("app/log_level"), QStringLiteral("DEBUG"));
        shown.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::X11BypassWindowManagerHint);
        shown.setGeometry(PICTURE_AREA);
        shown.show();
        show(block_picture(PICTURE_AREA.size()));
    }
    // Shows the picture over the area the start captures, until the desktop shows it.
    void show(const QImage& shown_picture)
    {
        picture = shown_picture;
        shown.setPixmap(QPixmap::fromImage(picture));
        ASSERT_TRUE(wait_until(
            [&] {
                const QImage on_screen =
                    QGuiApplication::primaryScreen()
                        ->grabWindow(0, PICTURE_AREA.x(), PICTURE_AREA.y(), PICTURE_AREA.width(), PICTURE_AREA.height())
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32);
                return on_screen == picture;
            },
            10000));
    }
    QString log_text() const { return sandbox_log_text(sandbox.path()); }
    // Starts the program with the accessibility bus on, where the test finds its controls; the
    // variable is the start's own, no later start inherits it.
    std::unique_ptr<ProgramRun> start_program(const QStringList& args)
    {
        first_frames_before_ = log_text().count(FIRST_FRAME);
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        auto run = std::make_unique<ProgramRun>(args, QProcess::SeparateChannels);
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        return run;
    }
    // Clicks the session's "Finish and save" once it shows and the session has taken its first
    // frame, so that the finish adds its own frame to it.
    ::testing::AssertionResult click_finish(ProgramRun& run) const
    {
        if (!wait_until_first_frame())
            return ::testing::AssertionFailure() << "no first frame";
        std::optional<ShownControl> finish;
        if (!wait_until(
                [&] {
                    return bool(finish = shown_control(run.process.processId(), QStringLiteral("push button"),
                                                       QStringLiteral("Finish and save")));
                },
                30000))
            return ::testing::AssertionFailure() << "no \"Finish and save\" button";
        X11Driver driver;
        if (!driver.ok())
            return ::testing::AssertionFailure() << "no test desktop";
        driver.move_to(finish->rect.center().x(), finish->rect.center().y());
        driver.sync();
        driver.button(1, true);
        driver.button(1, false);
        driver.sync();
        return ::testing::AssertionSuccess();
    }
    bool wait_until_first_frame() const
    {
        return wait_until([&] { return log_text().count(FIRST_FRAME) > first_frames_before_; }, 30000);
    }
    // A resident velqa in the sandbox, shown on the accessibility bus, once it takes requests.
    std::unique_ptr<ProgramRun> start_resident()
    {
        std::unique_ptr<ProgramRun> resident =
            test::start_resident(sandbox.path(), [this] { return start_program({}); });
        EXPECT_TRUE(resident) << log_text().toStdString();
        return resident;
    }
    QStringList arguments(const std::optional<QString>& save_folder) const
    {
        QStringList args{QStringLiteral("--capture=long_screenshot"), QStringLiteral("--region"),
                         QStringLiteral("%1,%2,%3,%4")
                             .arg(PICTURE_AREA.x())
                             .arg(PICTURE_AREA.y())
                             .arg(PICTURE_AREA.width())
                             .arg(PICTURE_AREA.height())};
        if (save_folder)
            args << QStringLiteral("--save") << *save_folder;
        return args;
    }

    Sandbox sandbox;
    QImage picture;
    QLabel shown;

  private:
    // The session's debug line once it has taken its first frame.
    const QString FIRST_FRAME = QStringLiteral("First frame taken");
    qsizetype first_frames_before_ = 0;
};

TEST_F(LongScreenshotProcess, FinishingCopiesAndWritesTheFileBeforeTheStartReturns)
{
    const struct {
        const char* name;
        bool save_folder; // the command line names the folder; else the automatic save folder
    } cases[] = {
        {"--save", true},
        {"automatic save", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder =
            c.save_folder ? sandbox.path() + QStringLiteral("/asked") : sandbox.path() + QStringLiteral("/Pictures");
        const QStringList before = files_under(folder);
        ASSERT_TRUE(copy_as_other_program(QStringLiteral("before")));
        const std::unique_ptr<ProgramRun> started =
            start_program(arguments(c.save_folder ? std::optional<QString>(folder) : std::nullopt));
        ProgramRun& run = *started;
        ASSERT_TRUE(click_finish(run)) << log_text().toStdString();
        EXPECT_EQ(run.finish(30000), 0) << run.process.readAllStandardError().toStdString() << log_text().toStdString();
        EXPECT_EQ(run.process.readAllStandardError(), QByteArray());
        QStringList written = files_under(folder);
        for (const QString& old : before)
            written.removeAll(old);
        ASSERT_EQ(written.size(), 1) << written.join(QLatin1Char(' ')).toStdString() << log_text().toStdString();
        EXPECT_TRUE(QFileInfo(written.first()).fileName().startsWith(QStringLiteral("Long Screenshot_Vertical_")))
            << written.first().toStdString();
        EXPECT_EQ(QImage(written.first()).convertToFormat(QImage::Format_RGB32), picture);
        const QImage copied = QImage::fromData(read_clipboard(QStringLiteral("image/png"), 5000), "PNG");
        EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), picture);
        ASSERT_TRUE(copy_as_other_program(QStringLiteral("taken over")));
    }
}

// A plain area has nothing to match: its frames with nothing scrolled make one frame's picture.
TEST_F(LongScreenshotProcess, APlainAreaWithNothingScrolledGivesOneFrame)
{
    QImage plain(PICTURE_AREA.size(), QImage::Format_RGB32);
    plain.fill(QColor(236, 236, 236));
    show(plain);
    const QString folder = sandbox.path() + QStringLiteral("/plain");
    const std::unique_ptr<ProgramRun> started = start_program(arguments(folder));
    ASSERT_TRUE(click_finish(*started)) << log_text().toStdString();
    EXPECT_EQ(started->finish(30000), 0) << log_text().toStdString();
    const QStringList written = files_under(folder);
    ASSERT_EQ(written.size(), 1) << log_text().toStdString();
    const QImage saved = QImage(written.first()).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(saved.size(), plain.size());
    EXPECT_EQ(saved, plain);
    ASSERT_TRUE(copy_as_other_program(QStringLiteral("taken over")));
}

// The folder's place is a file: nothing can be written, and the start says so and fails.
TEST_F(LongScreenshotProcess, AFolderThatCannotBeMadeEndsTheStartFailingWithTheReason)
{
    const QString blocker = sandbox.path() + QStringLiteral("/not_a_folder");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString folder = blocker + QStringLiteral("/shots");
    const std::unique_ptr<ProgramRun> started = start_program(arguments(folder));
    ProgramRun& run = *started;
    ASSERT_TRUE(click_finish(run)) << log_text().toStdString();
    EXPECT_EQ(run.finish(30000), 1) << log_text().toStdString();
    const QString error = QString::fromLocal8Bit(run.process.readAllStandardError());
    EXPECT_TRUE(error.startsWith(QStringLiteral("velqa: ")) && error.contains(QStringLiteral("nothing was saved")))
        << error.toStdString();
    EXPECT_EQ(error.count(u'\n'), 1) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
    ASSERT_TRUE(copy_as_other_program(QStringLiteral("taken over")));
}

// The automatic save folder cannot be made (a file stands in its place): the start ends failing with
// the same line and exit code whether a running velqa carries out the session or the start does.
TEST_F(LongScreenshotProcess, AFailedSaveEndsTheSameBesideAResident)
{
    const QString folder = set_save_folder_that_cannot_be_made(sandbox.path());
    ASSERT_FALSE(folder.isEmpty());
    std::unique_ptr<ProgramRun> resident;
    for (const bool beside_a_resident : {false, true}) {
        SCOPED_TRACE(beside_a_resident ? "beside a resident" : "alone");
        if (beside_a_resident) {
            ASSERT_TRUE(resident = start_resident());
        }
        const std::unique_ptr<ProgramRun> run = start_program(arguments(std::nullopt));
        // The session's window belongs to the process that carries it out.
        ASSERT_TRUE(click_finish(beside_a_resident ? *resident : *run)) << log_text().toStdString();
        EXPECT_EQ(run->finish(30000), 1) << log_text().toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(run->process.readAllStandardError()),
                  QStringLiteral("velqa: cannot create the save folder or reserve a file name; nothing was saved\n"));
        EXPECT_EQ(run->process.readAllStandardOutput(), QByteArray());
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    ASSERT_TRUE(copy_as_other_program(QStringLiteral("taken over")));
}

// The resident that took the session ends before it: the start that waits for it does not hang but
// ends failing with a line that says so.
TEST_F(LongScreenshotProcess, AResidentThatEndsMidSessionFailsTheStartThatWaits)
{
    const std::unique_ptr<ProgramRun> resident = start_resident();
    ASSERT_TRUE(resident);
    const std::unique_ptr<ProgramRun> run = start_program(arguments(std::nullopt));
    ASSERT_TRUE(wait_until_first_frame()) << log_text().toStdString();
    resident->process.kill();
    ASSERT_TRUE(resident->process.waitForFinished(10000));
    EXPECT_EQ(run->finish(30000), 1) << log_text().toStdString();
    const QString error = QString::fromLocal8Bit(run->process.readAllStandardError());
    EXPECT_EQ(error, QStringLiteral("velqa: the running instance ended the request without finishing it\n"));
}

} // namespace
} // namespace velqa::test
