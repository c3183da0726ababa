// A termination request to a resident with many pins open, the history window shown and a copy
// in the history: the pins' windows are left to go with the process and the application object
// is not taken down, so what the user keeps is checked after the exit: the exit code, the log's
// orderly last line, no crash report, the settings file whole with what the end wrote into it
// (the history window's place, saved as it closes), and the history one consistent file, its
// write-ahead log folded in, still holding the copy. A copy the program itself owns at that end
// goes to the clipboard manager (one of the tests' own) and is there to paste after the exit.
#include "tests/app/resident_walk.h"
#include "tests/support/x11_windows.h"

#include <QColor>
#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace velqa {
namespace {

using test::kWalkControlL;
using test::kWalkStepMs;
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
constexpr std::uint32_t kKeyC = 0x63;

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

    // SIGTERM, and the end the user sees of it: exit code 0, the orderly end's line last in the
    // log (followed only by the logger's own last word), no crash report.
    void end_in_order()
    {
        const qsizetype exits = log_text().count(QStringLiteral("Program exited normally"));
        ASSERT_EQ(::kill(pid_t(pid()), SIGTERM), 0);
        EXPECT_EQ(resident->finish(kEndExitMs), 0) << log_text().right(4000).toStdString();
        resident.reset();

        EXPECT_EQ(log_text().count(QStringLiteral("Program exited normally")), exits + 1);
        const QStringList lines = log_text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines.constLast().endsWith(QStringLiteral("Program exited normally")) ||
                    lines.at(lines.size() - 2).endsWith(QStringLiteral("Program exited normally")))
            << lines.mid(lines.size() - 5).join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(test::crash_reports(sandbox.path()).isEmpty()) << test::crash_reports(sandbox.path()).toStdString();
    }

    // Another program's text pinned with --pin-clipboard, then copied back with Ctrl+C on the
    // pin: the program's own copy, made through Qt's clipboard.
    void own_copy_of(const QString& text)
    {
        ASSERT_NO_FATAL_FAILURE(copy_before(text));
        const int before = pins_made();
        ProgramRun pin({QStringLiteral("--pin-clipboard")});
        ASSERT_EQ(pin.finish(), 0) << pin.process.readAll().toStdString();
        ASSERT_TRUE(wait_until([&] { return pins_made() > before; }, kEndPinsLimitMs)) << log_text().toStdString();
        std::optional<test::ShownWindow> shown;
        ASSERT_TRUE(wait_until(
            [&] {
                for (const test::ShownWindow& window : test::shown_windows_of(driver.connection(), pid()))
                    if (window.title == QLatin1String("velqa pin"))
                        shown = window;
                return shown.has_value();
            },
            kWalkStepMs))
            << "the text pin is not shown";
        driver.move_to(shown->geometry.center().x(), shown->geometry.center().y());
        driver.button(1, true);
        driver.button(1, false);
        driver.sync();
        ASSERT_TRUE(wait_until([&] { return test::holds_focus(driver.connection(), shown->id); }, kWalkStepMs))
            << "the pin does not take the keyboard";
        const qsizetype copies = log_text().count(QStringLiteral("Copied the pin's text"));
        driver.chord({kWalkControlL}, kKeyC);
        driver.sync();
        ASSERT_TRUE(
            wait_until([&] { return log_text().count(QStringLiteral("Copied the pin's text")) > copies; }, kWalkStepMs))
            << log_text().right(4000).toStdString();
    }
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

    ASSERT_NO_FATAL_FAILURE(end_in_order());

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

// The manager reads the copy a target a request, or all in one MULTIPLE request.
class PinEndWithManager : public PinEndProcess, public ::testing::WithParamInterface<const char*> {};

// The copy goes to the manager at the quit, through the platform's owner, so that the end leaves
// the pins' windows to the process's end as it does without a copy; the manager then serves it.
TEST_P(PinEndWithManager, HandsTheCopyItOwnsToTheClipboardManager)
{
    QProcess manager;
    QStringList manager_args;
    if (*GetParam())
        manager_args << QString::fromLatin1(GetParam());
    manager.start(test::binary_dir() + QStringLiteral("/tests/keeping_clipboard_manager"), manager_args);
    ASSERT_TRUE(manager.waitForStarted(5000));
    ASSERT_TRUE(wait_until(
        [&] {
            manager.waitForReadyRead(100);
            return manager.canReadLine();
        },
        kWalkStepMs))
        << "the clipboard manager did not start";
    ASSERT_EQ(manager.readLine().trimmed(), "managing");
    ASSERT_NO_FATAL_FAILURE(start_resident());
    const QString copied = QStringLiteral("owned by the program at its end");
    ASSERT_NO_FATAL_FAILURE(own_copy_of(copied));
    ASSERT_NO_FATAL_FAILURE(open_pins());

    ASSERT_NO_FATAL_FAILURE(end_in_order());
    EXPECT_TRUE(log_text().contains(QStringLiteral("The clipboard's content was handed to the clipboard manager")))
        << log_text().right(4000).toStdString();
    EXPECT_TRUE(wait_until(
        [&] {
            manager.waitForReadyRead(100);
            return manager.peek(4096).contains("kept " + QByteArray::number(copied.toUtf8().size()));
        },
        kWalkStepMs))
        << manager.peek(4096).toStdString();
    EXPECT_EQ(QString::fromUtf8(test::read_clipboard(QStringLiteral("UTF8_STRING"))), copied)
        << "the copy did not outlive the program";
    manager.kill();
    manager.waitForFinished(5000);
}

INSTANTIATE_TEST_SUITE_P(ReadingEachTarget, PinEndWithManager, ::testing::Values(""));
INSTANTIATE_TEST_SUITE_P(ReadingAllInOne, PinEndWithManager, ::testing::Values("--multiple"));

} // namespace
} // namespace velqa
