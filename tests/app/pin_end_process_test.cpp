// A termination request to a resident with many pins open, the history window shown and a copy
// in the history: the pins' windows are left to go with the process and the application object
// is not taken down, so what the user keeps is checked after the exit: the exit code, the log's
// orderly last line, no crash report, the settings file whole with what the end wrote into it
// (the history window's place, saved as it closes), and the history one consistent file, its
// write-ahead log folded in, still holding the copy.
#include "tests/app/resident_walk.h"

#include <QColor>
#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace velqa {
namespace {

using test::ProgramRun;
using test::wait_until;

// Many windows without making the test's time: the end does the same for each pin.
constexpr int kEndPins = 150;
// One fewer than asks whether so many may open.
constexpr int kEndPinBatch = 15;
// The pin windows take a while to open on a machine of two cores.
constexpr int kEndPinsLimitMs = 300000;
// The orderly end's waits for background work are three seconds each at most.
constexpr int kEndExitMs = 20000;

class PinEndProcess : public ::testing::Test, public test::ResidentWalk {
  protected:
    void SetUp() override { ASSERT_TRUE(driver.ok()); }

    int pins_made() const { return int(log_text().count(QStringLiteral("Created: "))); }

    // kEndPins pictures of 80 x 60 handed over with --pin, each its own colour (the same pixels
    // would be one pin), a batch a start once the one before is made: starts close together are
    // one request, which asks whether so many may open.
    void open_pins()
    {
        const int before = pins_made();
        QStringList args;
        for (int i = 0; i < kEndPins; ++i) {
            const QString path = sandbox.path() + QStringLiteral("/pin_%1.png").arg(i);
            QImage image(80, 60, QImage::Format_RGB32);
            image.fill(QColor::fromRgb(QRgb(0x203040 + i * 131)));
            ASSERT_TRUE(image.save(path));
            args << QStringLiteral("--pin") << path;
            if (args.size() / 2 < kEndPinBatch && i + 1 < kEndPins)
                continue;
            ProgramRun batch(args);
            ASSERT_EQ(batch.finish(), 0) << batch.process.readAll().toStdString();
            args.clear();
            ASSERT_TRUE(wait_until([&] { return pins_made() >= before + i + 1; }, kEndPinsLimitMs))
                << pins_made() - before << " of " << i + 1 << " pins made\n"
                << log_text().right(4000).toStdString();
        }
    }

    QString settings_file() const { return sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"); }
};

TEST_F(PinEndProcess, EndsInOrderAndKeepsSettingsAndHistory)
{
    ASSERT_NO_FATAL_FAILURE(start_resident());
    const QString kept = QStringLiteral("kept through the end with pins open");
    ASSERT_NO_FATAL_FAILURE(copy_before(kept));
    ASSERT_NO_FATAL_FAILURE(open_pins());
    ASSERT_NO_FATAL_FAILURE(open_history());
    const QString place = QStringLiteral("clipboard_window/window/width");
    // Written when the window hides or closes: by the end alone, this time.
    ASSERT_FALSE(QSettings(settings_file(), QSettings::IniFormat).contains(place));

    const qsizetype exits = log_text().count(QStringLiteral("Program exited normally"));
    ASSERT_EQ(::kill(pid_t(pid()), SIGTERM), 0);
    EXPECT_EQ(resident->finish(kEndExitMs), 0) << log_text().right(4000).toStdString();
    resident.reset();

    EXPECT_EQ(log_text().count(QStringLiteral("Program exited normally")), exits + 1);
    const QStringList lines = log_text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The orderly end's line, followed only by the logger's own last word.
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.constLast().endsWith(QStringLiteral("Program exited normally")) ||
                lines.at(lines.size() - 2).endsWith(QStringLiteral("Program exited normally")))
        << lines.mid(lines.size() - 5).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(test::crash_reports(sandbox.path()).isEmpty()) << test::crash_reports(sandbox.path()).toStdString();

    const QSettings settings(settings_file(), QSettings::IniFormat);
    EXPECT_EQ(settings.status(), QSettings::NoError);
    EXPECT_EQ(settings.value(QStringLiteral("app/log_level")).toString(), QStringLiteral("DEBUG"));
    EXPECT_GT(settings.value(place).toInt(), 0) << "the history window's place, saved at the end, was lost";

    EXPECT_FALSE(QFile::exists(history_file() + QStringLiteral("-wal")));
    EXPECT_EQ(
        history_query(
            QStringLiteral("PRAGMA integrity_check; SELECT count(*) FROM clipboard WHERE content = '%1';").arg(kept)),
        QStringLiteral("ok\n1"))
        << "the history is damaged or lost the copy made before";
}

} // namespace
} // namespace velqa
