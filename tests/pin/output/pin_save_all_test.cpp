// Saving every pin in the background: the call returns before any file is written, the progress
// climbs to the count of pins, the files are the bytes the blocking save writes, and a pin closed
// before its turn or a folder that cannot be made count as failures.
#include "pin/output/pin_save_all.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velqa::test {
namespace {

// The seed changes the red and green of a pixel, so pins differ in content as well as in size: at
// x 3, y 1, seed 2 gives red 6, green 3 and blue 2. A file written from the wrong pin cannot pass
// the byte comparison.
QImage pattern(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * seed) % 256, (y + seed) % 256, (x ^ y) % 256));
    return image;
}

// A file that cannot be opened reads as empty, so two missing files would compare equal; callers
// must check for content first.
QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pins are kept in the order they were made, and the tests rely on it: pins[0] is saved as
// file 1, pins[1] as file 2. The manager is shared by all tests, so what one leaves behind reaches
// the next.
class SaveAllPins : public ::testing::Test {
  protected:
    void SetUp() override
    {
        settings = settings_store();
        const QSize sizes[] = {{300, 200}, {160, 90}, {64, 48}, {120, 120}};
        int seed = 1;
        for (const QSize size : sizes) {
            PinWindow* made = PinManager::instance()->create_pin(pattern(size, seed), QPoint(50 * seed, 50), settings);
            // Each pin has to be on screen before the next is made; a failure here ends the
            // set-up, and the test body does not run.
            ASSERT_TRUE(wait_until([&] { return made->isVisible(); }));
            pins.push_back(made);
            ++seed;
        }
    }

    void TearDown() override
    {
        PinManager::instance()->close_all();
        // A pin still live after this would be saved and counted by the next test.
        wait_until([] { return PinManager::instance()->live_pins().isEmpty(); });
    }

    // The counts the job finished with, once it did.
    static std::optional<std::pair<int, int>> finish(QSignalSpy& finished)
    {
        // The wait turns the event loop, which the background job needs to get on. On a timeout
        // the empty optional differs from any expected pair, so the test fails without reading a
        // signal that never came.
        if (!wait_until([&] { return finished.count() == 1; }))
            return std::nullopt;
        return std::pair{finished.at(0).at(0).toInt(), finished.at(0).at(1).toInt()};
    }

    ToolSettingsManager* settings = nullptr;
    std::vector<PinWindow*> pins;
};

TEST_F(SaveAllPins, ReturnsAtOnceThenWritesTheBytesOfTheBlockingSaveWithProgressUpToTheCount)
{
    // This pin becomes file 2. Its file is expected at 160 by 90 below, not 320 by 180, so the
    // zoom must not reach the saved image.
    pins[1]->zoom_to(2.0, 0, 0);
    QTemporaryDir dir;
    const auto [saved, failed] =
        PinManager::instance()->save_all_to_directory(dir.filePath(QStringLiteral("blocking")), QStringLiteral("p"));
    ASSERT_EQ(saved, 4);
    ASSERT_EQ(failed, 0);

    // Neither of the two levels exists yet, so the job has to make both.
    const QString folder = dir.filePath(QStringLiteral("background/new"));
    PinSaveAll* job = PinManager::instance()->start_save_all(folder, QStringLiteral("p"));
    // Spies attached after the start miss nothing only because the job emits no signal inside the
    // call.
    QSignalSpy progress(job, &PinSaveAll::progress);
    QSignalSpy finished(job, &PinSaveAll::finished);
    EXPECT_EQ(finished.count(), 0); // nothing is rendered before the event loop turns
    EXPECT_EQ(job->total(), 4);
    EXPECT_EQ(finish(finished), std::pair(4, 0));

    ASSERT_FALSE(progress.isEmpty());
    // Starting below zero lets the first step report 0; later steps may repeat a count but not go
    // back.
    int last = -1;
    for (const QList<QVariant>& step : progress) {
        EXPECT_GE(step.at(0).toInt(), last);
        EXPECT_EQ(step.at(1).toInt(), 4);
        last = step.at(0).toInt();
    }
    EXPECT_EQ(last, 4);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const QString name = pin_save_file_name(QStringLiteral("p"), i);
        const QByteArray written = bytes_of(QDir(folder).filePath(name));
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(written, bytes_of(dir.filePath(QStringLiteral("blocking/") + name)));
    }
    EXPECT_EQ(QImage(QDir(folder).filePath(pin_save_file_name(QStringLiteral("p"), 2))).size(), QSize(160, 90));
}

TEST_F(SaveAllPins, APinClosedBeforeItsTurnOrAFolderThatCannotBeMadeCountAsFailed)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    // Opening for writing creates the file, and a folder below a regular file cannot be made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        const char* name;
        QString folder;
        bool close_second;
        std::pair<int, int> counts;
        std::vector<bool> written;
    };
    const Case cases[] = {
        {"a folder under a file",
         dir.filePath(QStringLiteral("file/sub")),
         false,
         {0, 4},
         {false, false, false, false}},
        {"a pin closed after the start",
         dir.filePath(QStringLiteral("closed")),
         true,
         {3, 1},
         {true, false, true, true}},
    };
    // The pin closed in the last case is gone for the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PinSaveAll* job = PinManager::instance()->start_save_all(c.folder, QStringLiteral("x"));
        QSignalSpy finished(job, &PinSaveAll::finished);
        // The job has started but the event loop has not turned, so the pin goes before its turn.
        // Files 1, 3 and 4 keep their numbers; the gap is not closed up.
        if (c.close_second)
            pins[1]->close_pin();
        EXPECT_EQ(finish(finished), c.counts);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(QFile::exists(QDir(c.folder).filePath(pin_save_file_name(QStringLiteral("x"), i + 1))),
                      c.written[static_cast<std::size_t>(i)])
                << i;
    }
}

TEST_F(SaveAllPins, WithoutPinsTheCountsStillArriveAfterTheCallReturned)
{
    PinManager::instance()->close_all();
    // A pin still live at the start would be counted, and the result would not be 0 and 0.
    ASSERT_TRUE(wait_until([] { return PinManager::instance()->live_pins().isEmpty(); }));
    QTemporaryDir dir;
    PinSaveAll* job = PinManager::instance()->start_save_all(dir.filePath(QStringLiteral("none")), QStringLiteral("x"));
    QSignalSpy finished(job, &PinSaveAll::finished);
    EXPECT_EQ(finish(finished), std::pair(0, 0));
}

TEST_F(SaveAllPins, APinWhoseImageCannotBeMadeCountsAsFailedAndTheOthersAreStillSaved)
{
    QTemporaryDir dir;
    // Throws for the third pin alone, so the job has to turn an exception into one failure and
    // carry on.
    const auto render = [this](PinWindow* pin) {
        if (pin == pins[2])
            throw std::runtime_error("no memory for the image");
        return pin->context().current_image();
    };
    const auto tasks = [&](const char* folder) {
        return pin_save_tasks(PinManager::instance()->live_pins(), dir.filePath(QLatin1String(folder)),
                              QStringLiteral("x"));
    };
    QDir().mkpath(dir.filePath(QStringLiteral("blocking")));
    PinSaveAll blocking(tasks("blocking"), SaveOptions{}, render);
    // The blocking run hands back its counts directly, with no signal to wait for.
    EXPECT_EQ(blocking.run_to_end(), std::pair(3, 1));

    QDir().mkpath(dir.filePath(QStringLiteral("background")));
    // Built here instead of by the manager, so the spy can be attached before start().
    PinSaveAll background(tasks("background"), SaveOptions{}, render);
    QSignalSpy finished(&background, &PinSaveAll::finished);
    background.start();
    EXPECT_EQ(finish(finished), std::pair(3, 1));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("background/x_003.png"))));
    // The pin after the failing one has its file, under its own number, so the job went on past
    // the exception.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("background/x_004.png"))));
}

} // namespace
} // namespace velqa::test
