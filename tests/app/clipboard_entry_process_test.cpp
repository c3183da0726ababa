// The "Clipboard" hotkey of the resident program, pressed with XTest while a line edit of
// another program has the focus: copies made with xclip are recorded, the history window opens
// over them, Enter and a pick key paste into the line edit and hide the window, and a second
// press of the hotkey hides the window it opened. The tray's "Record Clipboard" row switches the
// recording off for good: the setting is stored and later copies stay out of the history. The
// "Translation" hotkey over a selection of that line edit takes the copy it makes from the
// recorded history.
#include "tests/app/program_run.h"
#include "tests/app/tray_menu_driver.h"
#include "tests/clipboard/paste_client_peer.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

namespace velqa {
namespace {

using test::wait_until;

constexpr std::uint32_t kControlL = 0xffe3;
constexpr std::uint32_t kKey2 = 0x32;
constexpr std::uint32_t kKeyA = 0x61;
constexpr std::uint32_t kReturn = 0xff0d;
const QString kWindowTitle = QStringLiteral("Clipboard History");
constexpr int kLimitMs = 20000;

// Puts text on the clipboard the way a user's terminal does; xclip keeps serving it in the
// background until another program takes the clipboard.
bool xclip_copy(const QString& text)
{
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!xclip.waitForStarted(5000))
        return false;
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    return xclip.waitForFinished(10000) && xclip.exitCode() == 0;
}

QString active_window()
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    if (!xdotool.waitForFinished(5000))
        return {};
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

class ClipboardEntryProcess : public ::testing::Test {
  protected:
    void SetUp() override
    {
        QSettings stored(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
        stored.setValue(QStringLiteral("app/log_level"), QStringLiteral("DEBUG"));
        ASSERT_TRUE(driver.ok());
    }

    QString log_text() const { return test::sandbox_log_text(sandbox.path()); }

    // Waits until the resident has started, registered its hotkeys and listens to the clipboard.
    void wait_for_start(test::ProgramRun& run)
    {
        ASSERT_TRUE(run.process.state() != QProcess::NotRunning);
        test::WizardCloser wizard;
        ASSERT_TRUE(wait_until(
            [&] {
                wizard.look();
                return log_text().contains("Start-up preload finished");
            },
            30000))
            << run.process.readAll().toStdString();
        ASSERT_TRUE(read_hotkey()) << log_text().toStdString();
        ASSERT_TRUE(log_text().contains("Started listening to the clipboard")) << log_text().toStdString();
    }

    // Copies the text with xclip and waits until the resident has recorded it as item id.
    void copy_recorded(const QString& text, int id)
    {
        ASSERT_TRUE(xclip_copy(text));
        const QString line = QStringLiteral("New content: ID=%1 text").arg(id);
        ASSERT_TRUE(wait_until([&] { return log_text().contains(line); }, kLimitMs)) << log_text().toStdString();
    }

    // Waits for the other side, a Qt line edit, to hold the focus.
    QString wait_for_peer(test::PasteClientPeer& peer)
    {
        const QString peer_window = peer.wait_for_line(QStringLiteral("ready "));
        EXPECT_FALSE(peer_window.isEmpty());
        EXPECT_TRUE(wait_until([&] { return active_window() == peer_window; }, kLimitMs));
        return peer_window;
    }

    // The chord the start registered for a hotkey function, Ctrl and a digit on a first start.
    bool read_hotkey(const QString& function = QStringLiteral("clipboard"))
    {
        const QRegularExpression registered(function + QStringLiteral(" slot 1 = ctrl\\+(\\d)"));
        const QRegularExpressionMatch match = registered.match(log_text());
        if (match.hasMatch())
            hotkey_digit = 0x30 + std::uint32_t(match.captured(1).toUInt());
        return match.hasMatch();
    }

    void press_hotkey()
    {
        driver.key(kControlL, true);
        driver.tap(hotkey_digit);
        driver.key(kControlL, false);
        driver.sync();
    }

    // Types lower-case letters and spaces into the window with the focus.
    void type(const QString& text)
    {
        for (const QChar c : text)
            driver.tap(c.unicode());
        driver.sync();
    }

    bool window_shown() { return driver.window_titled(kWindowTitle, 0) != 0; }

    // Shown and holding the keyboard, so the next keys reach its list.
    bool window_shown_and_active()
    {
        const xcb_window_t window = driver.window_titled(kWindowTitle, 0);
        return window != 0 && active_window() == QString::number(window);
    }

    // What a failed wait saw.
    std::string state()
    {
        return QStringLiteral("window %1, active %2, opened %3 times")
                   .arg(driver.window_titled(kWindowTitle, 0))
                   .arg(active_window())
                   .arg(log_text().count(QStringLiteral("Clipboard window opened")))
                   .toStdString() +
               "\n" + log_text().toStdString();
    }

    test::Sandbox sandbox;
    test::X11Driver driver;
    std::uint32_t hotkey_digit = 0;
};

TEST_F(ClipboardEntryProcess, TheHotkeyOpensTheHistoryThatPastesIntoTheFocusedLineEdit)
{
    test::ProgramRun run({});
    ASSERT_NO_FATAL_FAILURE(wait_for_start(run));

    // The sandbox's history is new: its items are numbered from 1.
    ASSERT_NO_FATAL_FAILURE(copy_recorded(QStringLiteral("first copy"), 1));
    ASSERT_NO_FATAL_FAILURE(copy_recorded(QStringLiteral("second copy"), 2));
    EXPECT_FALSE(log_text().contains("first copy")) << "the log names items, never their content";

    // The other side: a Qt line edit with the focus.
    test::PasteClientPeer peer;
    const QString peer_window = wait_for_peer(peer);
    ASSERT_FALSE(HasFailure());

    // Enter pastes the newest item into the line edit and the window hides.
    press_hotkey();
    ASSERT_TRUE(wait_until([&] { return window_shown_and_active(); }, kLimitMs)) << state();
    EXPECT_TRUE(log_text().contains("Clipboard window opened"));
    driver.tap(kReturn);
    driver.sync();
    EXPECT_EQ(peer.wait_for_line(QStringLiteral("text ")), QStringLiteral("second copy"));
    EXPECT_TRUE(wait_until([&] { return !window_shown(); }, kLimitMs));

    // "2" pastes the second row.
    ASSERT_TRUE(wait_until([&] { return active_window() == peer_window; }, kLimitMs));
    press_hotkey();
    ASSERT_TRUE(wait_until([&] { return window_shown_and_active(); }, kLimitMs)) << state();
    driver.tap(kKey2);
    driver.sync();
    EXPECT_EQ(peer.wait_for_line(QStringLiteral("text ")), QStringLiteral("second copyfirst copy"));
    EXPECT_TRUE(wait_until([&] { return !window_shown(); }, kLimitMs));

    // The hotkey again while the window shows hides it.
    ASSERT_TRUE(wait_until([&] { return active_window() == peer_window; }, kLimitMs));
    press_hotkey();
    ASSERT_TRUE(wait_until([&] { return window_shown(); }, kLimitMs));
    press_hotkey();
    EXPECT_TRUE(wait_until([&] { return !window_shown(); }, kLimitMs));

    run.process.terminate();
    run.finish(15000);
}

TEST_F(ClipboardEntryProcess, RecordClipboardOffInTheTrayStoresTheChoiceAndRecordsNoMoreCopies)
{
    test::ProgramRun run({});
    ASSERT_NO_FATAL_FAILURE(wait_for_start(run));
    ASSERT_NO_FATAL_FAILURE(copy_recorded(QStringLiteral("recorded copy"), 1));

    // "Record Clipboard" is the ninth row from the top, below the two hotkey switches.
    const qint64 pid = run.process.processId();
    QString icon;
    ASSERT_TRUE(wait_until([&] { return !(icon = test::tray_icon_of(pid)).isEmpty(); }, kLimitMs));
    ASSERT_NO_FATAL_FAILURE(test::pick_tray_row(
        pid, icon, {"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"}));
    ASSERT_TRUE(wait_until([&] { return log_text().contains("Clipboard monitoring stopped as set"); }, kLimitMs))
        << log_text().toStdString();
    const QString settings_file = sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini");
    EXPECT_TRUE(wait_until(
        [&] {
            const QSettings stored(settings_file, QSettings::IniFormat);
            return stored.value(QStringLiteral("clipboard/enabled")).toString() == QLatin1String("false");
        },
        kLimitMs));

    // A copy made now stays out: the newest item the window pastes is still the recorded one.
    ASSERT_TRUE(xclip_copy(QStringLiteral("unrecorded copy")));
    test::PasteClientPeer peer;
    wait_for_peer(peer);
    ASSERT_FALSE(HasFailure());
    press_hotkey();
    ASSERT_TRUE(wait_until([&] { return window_shown_and_active(); }, kLimitMs)) << state();
    driver.tap(kReturn);
    driver.sync();
    EXPECT_EQ(peer.wait_for_line(QStringLiteral("text ")), QStringLiteral("recorded copy"));
    EXPECT_FALSE(log_text().contains("New content: ID=2")) << log_text().toStdString();

    run.process.terminate();
    run.finish(15000);
}

TEST_F(ClipboardEntryProcess, TheTranslationHotkeyTakesTheSelectionFromTheRecordedCopy)
{
    // A first start binds no key to translation.
    QSettings(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("app/translation_hotkey"), QStringLiteral("ctrl+4"));
    test::ProgramRun run({});
    ASSERT_NO_FATAL_FAILURE(wait_for_start(run));
    ASSERT_TRUE(read_hotkey(QStringLiteral("translation"))) << log_text().toStdString();
    ASSERT_TRUE(log_text().contains("Started listening to the clipboard")) << log_text().toStdString();

    test::PasteClientPeer peer;
    const QString peer_window = peer.wait_for_line(QStringLiteral("ready "));
    ASSERT_FALSE(peer_window.isEmpty());
    ASSERT_TRUE(wait_until([&] { return active_window() == peer_window; }, kLimitMs));
    type(QStringLiteral("hello world"));
    ASSERT_TRUE(wait_until([&] { return peer.wait_for_line(QStringLiteral("text "), 0) == "hello world"; }, kLimitMs));
    driver.key(kControlL, true);
    driver.tap(kKeyA);
    driver.key(kControlL, false);
    driver.sync();

    // The copy keys make the line edit copy its selection; the history records it and hands the
    // item on, so the program never reads the clipboard on its own.
    press_hotkey();
    ASSERT_TRUE(wait_until([&] { return log_text().contains("Selected text taken: 11 characters"); }, kLimitMs))
        << log_text().toStdString();
    EXPECT_TRUE(log_text().contains("New content: ID=1 text"));
    EXPECT_FALSE(log_text().contains("Clipboard monitoring is off"));
    EXPECT_FALSE(log_text().contains("falls back to popup input"));

    run.process.terminate();
    run.finish(15000);
}

} // namespace
} // namespace velqa
