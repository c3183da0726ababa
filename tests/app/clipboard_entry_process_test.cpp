// The "Clipboard" hotkey of the resident program, pressed with XTest while a line edit of
// another program has the focus: copies made with xclip are recorded, the history window opens
// over them, Enter and a pick key paste into the line edit and hide the window, and a second
// press of the hotkey hides the window it opened. A Shift held over Enter is let go before
// Control+V, and a line edit that declines to come back to the front while the window stays in
// front gets no keystroke at all. The tray's "Record Clipboard" row switches the recording off
// for good: the setting is stored and later copies stay out of the history. The "Translation"
// hotkey over a selection of that line edit takes the selection itself, with no copy made. A pick
// over a terminal types the item, its files' paths or nothing, never what PRIMARY held, and over
// a shell never a command an item's control characters would start.
#include "tests/app/program_run.h"
#include "tests/app/tray_menu_driver.h"
#include "tests/clipboard/paste/bash_terminal.h"
#include "tests/clipboard/paste/paste_client_peer.h"
#include "tests/support/accessible_controls.h"
#include "tests/support/clipboard_owner.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/png_bytes.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace velqa {
namespace {

using test::wait_until;

constexpr std::uint32_t kControlLClipboardEntry = 0xffe3;
constexpr std::uint32_t kKey2 = 0x32;
constexpr std::uint32_t kKeyA = 0x61;
constexpr std::uint32_t kReturn = 0xff0d;
constexpr std::uint32_t kEscape = 0xff1b;
constexpr std::uint32_t kShiftL = 0xffe1;
constexpr std::uint32_t kKeyZ = 0x7a;
const QString kWindowTitle = QStringLiteral("Clipboard History");
constexpr int kLimitMs = 20000;

QString active_window()
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    if (!xdotool.waitForFinished(5000))
        return {};
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

// Asks the window manager to bring the window to the front, as a task bar does.
void activate_window(const QString& window)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), window});
    xdotool.waitForFinished(5000);
}

// The window's WM_HINTS tell the window manager it takes no input focus.
bool declines_focus(xcb_connection_t* connection, const QString& window)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window.toUInt(), XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 8)
        return false;
    const auto* hints = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    constexpr std::uint32_t kInputField = 1;
    return (hints[0] & kInputField) != 0 && hints[1] == 0;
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

    // Up to the listening clipboard and the registered hotkey, the welcome wizard closed.
    void wait_for_start(test::ProgramRun& run)
    {
        ASSERT_TRUE(test::wait_for_start(run, sandbox.path())) << run.process.readAll().toStdString();
        ASSERT_TRUE(read_hotkey()) << log_text().toStdString();
        ASSERT_TRUE(log_text().contains("Started listening to the clipboard")) << log_text().toStdString();
    }

    // A copy made elsewhere, recorded as the item with this id.
    void copy(const QString& text, int id)
    {
        ASSERT_TRUE(test::copy_as_other_program(text));
        const QString recorded = QStringLiteral("New content: ID=%1 text").arg(id);
        ASSERT_TRUE(wait_until([&] { return log_text().contains(recorded); }, kLimitMs)) << log_text().toStdString();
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
        driver.key(kControlLClipboardEntry, true);
        driver.tap(hotkey_digit);
        driver.key(kControlLClipboardEntry, false);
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

    // The peer's window once it is shown and in front; empty when it did not get there.
    QString in_front(test::PasteClientPeer& peer)
    {
        const QString window = peer.wait_for_line(QStringLiteral("ready "));
        if (window.isEmpty() || !wait_until([&] { return active_window() == window; }, kLimitMs))
            return {};
        return window;
    }

    // The hotkey, and the window shown and holding the keyboard.
    bool open_by_hotkey()
    {
        press_hotkey();
        return wait_until([&] { return window_shown_and_active(); }, kLimitMs);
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
    ASSERT_NO_FATAL_FAILURE(copy(QStringLiteral("first copy"), 1));
    ASSERT_NO_FATAL_FAILURE(copy(QStringLiteral("second copy"), 2));
    EXPECT_FALSE(log_text().contains("first copy")) << "the log names items, never their content";

    // The other side: a Qt line edit with the focus.
    test::PasteClientPeer peer;
    const QString peer_window = in_front(peer);
    ASSERT_FALSE(peer_window.isEmpty());

    // Enter pastes the newest item into the line edit and the window hides.
    ASSERT_TRUE(open_by_hotkey()) << state();
    EXPECT_TRUE(log_text().contains("Clipboard window opened"));
    driver.tap(kReturn);
    driver.sync();
    EXPECT_EQ(peer.wait_for_line(QStringLiteral("text ")), QStringLiteral("second copy"));
    EXPECT_TRUE(wait_until([&] { return !window_shown(); }, kLimitMs));

    // "2" pastes the second row.
    ASSERT_TRUE(wait_until([&] { return active_window() == peer_window; }, kLimitMs));
    ASSERT_TRUE(open_by_hotkey()) << state();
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

TEST_F(ClipboardEntryProcess, APasteLetsGoOfShiftAndDropsTheKeyForATargetThatStaysBehind)
{
    // The window stays open after a paste: it is the program's window in front when the target
    // does not come back.
    QSettings(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("clipboard/close_after_paste"), false);
    test::ProgramRun run({});
    ASSERT_NO_FATAL_FAILURE(wait_for_start(run));
    ASSERT_NO_FATAL_FAILURE(copy(QStringLiteral("kept behind"), 1));

    test::PasteClientPeer peer;
    const QString peer_window = in_front(peer);
    ASSERT_FALSE(peer_window.isEmpty());
    ASSERT_TRUE(open_by_hotkey()) << state();
    const QString target_line = QStringLiteral("Paste target is now %1 (").arg(peer_window);
    ASSERT_TRUE(wait_until([&] { return log_text().contains(target_line); }, kLimitMs)) << state();

    // Shift+Enter pastes the text as plain text with Shift still held: the line edit takes the
    // text only if Shift was let go first, as it takes nothing on Control+Shift+V.
    driver.key(kShiftL, true);
    driver.tap(kReturn);
    driver.sync();
    EXPECT_EQ(peer.wait_for_line(QStringLiteral("text ")), QStringLiteral("kept behind"));
    driver.key(kShiftL, false);
    driver.sync();
    EXPECT_TRUE(window_shown());

    // The hotkey closes the window left open and opens it again over the line edit.
    ASSERT_TRUE(wait_until([&] { return active_window() == peer_window; }, kLimitMs)) << state();
    press_hotkey();
    ASSERT_TRUE(wait_until([&] { return !window_shown(); }, kLimitMs)) << state();
    ASSERT_TRUE(wait_until([&] { return active_window() == peer_window; }, kLimitMs)) << state();
    ASSERT_TRUE(open_by_hotkey()) << state();

    // Now the line edit declines the focus: every hand-over leaves the history window in front,
    // and the paste ends without a keystroke.
    ASSERT_TRUE(peer.send("refuse"));
    ASSERT_EQ(peer.wait_for_line(QStringLiteral("focus ")), QStringLiteral("refuse"));
    ASSERT_TRUE(wait_until([&] { return declines_focus(driver.connection(), peer_window); }, kLimitMs));
    driver.tap(kReturn);
    driver.sync();
    const QString dropped =
        QStringLiteral("Target window %1 did not come to the front; the keystroke is dropped").arg(peer_window);
    ASSERT_TRUE(wait_until([&] { return log_text().contains(dropped); }, kLimitMs)) << state();
    EXPECT_FALSE(log_text().contains("pasting into the current focus")) << state();
    EXPECT_TRUE(window_shown_and_active()) << state();

    // Back in front, the line edit's next change is the letter typed into it: no paste reached it
    // meanwhile, and none arrives once it can take the focus again.
    ASSERT_TRUE(peer.send("accept"));
    ASSERT_EQ(peer.wait_for_line(QStringLiteral("focus ")), QStringLiteral("accept"));
    ASSERT_TRUE(wait_until([&] { return !declines_focus(driver.connection(), peer_window); }, kLimitMs));
    ASSERT_TRUE(wait_until(
        [&] {
            activate_window(peer_window);
            return active_window() == peer_window;
        },
        kLimitMs))
        << state();
    driver.tap(kKeyZ);
    driver.sync();
    EXPECT_EQ(peer.wait_for_line(QStringLiteral("text ")), QStringLiteral("kept behindz")) << state();

    run.process.terminate();
    run.finish(15000);
}

TEST_F(ClipboardEntryProcess, RecordClipboardOffInTheTrayStoresTheChoiceAndRecordsNoMoreCopies)
{
    test::ProgramRun run({});
    ASSERT_NO_FATAL_FAILURE(wait_for_start(run));
    ASSERT_NO_FATAL_FAILURE(copy(QStringLiteral("recorded copy"), 1));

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
    ASSERT_TRUE(test::copy_as_other_program(QStringLiteral("unrecorded copy")));
    test::PasteClientPeer peer;
    ASSERT_FALSE(in_front(peer).isEmpty());
    press_hotkey();
    ASSERT_TRUE(wait_until([&] { return window_shown_and_active(); }, kLimitMs)) << state();
    driver.tap(kReturn);
    driver.sync();
    EXPECT_EQ(peer.wait_for_line(QStringLiteral("text ")), QStringLiteral("recorded copy"));
    EXPECT_FALSE(log_text().contains("New content: ID=2")) << log_text().toStdString();

    run.process.terminate();
    run.finish(15000);
}

// 70 MB of text are past the history's bound: the copy is refused with one line that says the size
// copied, and the history keeps no row of it. 20 MB copied next are within
// it and kept well before the wait for them ends, and a small copy made next is kept after
// them.
TEST_F(ClipboardEntryProcess, ACopyPastTheHistorysBoundIsToldOnceAndACopyWithinItIsKeptAtOnce)
{
    test::ProgramRun run({});
    ASSERT_NO_FATAL_FAILURE(wait_for_start(run));
    // The format as the X clipboard offered it, the size in the units it is counted in.
    const QString refused = QStringLiteral("Not kept in the clipboard history: the copied UTF8_STRING is");
    ASSERT_TRUE(test::copy_as_other_program(QString(70'000'000, QLatin1Char('x'))));
    ASSERT_TRUE(wait_until([&] { return log_text().contains(refused); }, kLimitMs)) << log_text().toStdString();
    EXPECT_TRUE(log_text().contains(refused + QStringLiteral(" 66.76 MiB, more than the 64.00 MiB the history holds")))
        << log_text().toStdString();
    EXPECT_FALSE(log_text().contains(QStringLiteral("CF_UNICODETEXT"))) << log_text().toStdString();

    ASSERT_NO_FATAL_FAILURE(copy(QString(20'000'000, QLatin1Char('y')), 1));
    ASSERT_NO_FATAL_FAILURE(copy(QStringLiteral("small, after the large ones"), 2));
    EXPECT_EQ(log_text().count(refused), 1) << log_text().toStdString();
    EXPECT_FALSE(log_text().contains(QStringLiteral("New content: ID=3"))) << log_text().toStdString();

    run.process.terminate();
    run.finish(15000);
}

// A terminal pastes with Shift+Insert, which types PRIMARY. Picked over xterm while PRIMARY holds
// a command, every kind of item types itself, its files' paths, or nothing with a word to the
// user: never the command.
TEST_F(ClipboardEntryProcess, APickOverATerminalTypesTheItemOrNothingButNeverTheSelection)
{
    test::ProgramRun run({});
    ASSERT_NO_FATAL_FAILURE(wait_for_start(run));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString shot = folder.filePath(QStringLiteral("shot 1.png"));
    const struct {
        const char* what;
        test::ClipboardOwner::Targets targets;
        const char* kind;
        QString typed;
    } copies[] = {
        {"text", {{"UTF8_STRING", "plain words"}}, "text", QStringLiteral("plain words")},
        {"HTML", {{"text/html", "<b>bold</b> words"}}, "text", QStringLiteral("bold words")},
        {"a picture", {{"image/png", test::png_of(Qt::red)}}, "image", QString()},
        {"files",
         {{"text/uri-list", "file:///tmp/a%20b.txt\r\nfile:///tmp/c.txt\r\n"}},
         "file",
         QStringLiteral("'/tmp/a b.txt' /tmp/c.txt")},
        {"a picture copied from its file",
         {{"image/png", test::png_of(Qt::blue)}, {"text/uri-list", QUrl::fromLocalFile(shot).toEncoded() + "\r\n"}},
         "image",
         QLatin1Char('\'') + shot + QLatin1Char('\'')},
    };
    int id = 0;
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.what);
        test::ClipboardOwner owner(copy.targets);
        ASSERT_TRUE(owner.owns());
        const QString recorded = QStringLiteral("New content: ID=%1 %2").arg(++id).arg(QLatin1String(copy.kind));
        ASSERT_TRUE(wait_until(
            [&] {
                owner.serve();
                return log_text().contains(recorded);
            },
            kLimitMs))
            << log_text().toStdString();
    }

    const QString received = folder.filePath(QStringLiteral("received"));
    QProcess xterm;
    xterm.start(QStringLiteral("xterm"), {"-T", "pick xterm", "-geometry", "60x6+60+60", "-e", "sh", "-c",
                                          QStringLiteral("stty -icanon -echo; exec cat > '%1'").arg(received)});
    xcb_window_t terminal = 0;
    ASSERT_TRUE(
        wait_until([&] { return (terminal = driver.window_titled(QStringLiteral("pick xterm"), 0)) != 0; }, kLimitMs));
    const QString terminal_window = QString::number(terminal);
    const auto file_text = [&] { return test::read_text(received); };

    // The newest copy is the first row; "1" to "5" pick the rows. After each pick a "z" typed
    // into the terminal marks where that pick's input ends.
    QString expected;
    qsizetype refusals = 0;
    for (int row = 0; row < id; ++row) {
        const auto& copy = copies[id - 1 - row];
        SCOPED_TRACE(copy.what);
        ASSERT_TRUE(test::select_as_other_program(QStringLiteral("echo STALE PRIMARY TEXT\n")));
        ASSERT_TRUE(wait_until(
            [&] {
                activate_window(terminal_window);
                return active_window() == terminal_window;
            },
            kLimitMs))
            << state();
        ASSERT_TRUE(open_by_hotkey()) << state();
        driver.tap(0x31 + std::uint32_t(row));
        driver.sync();
        ASSERT_TRUE(wait_until([&] { return !window_shown(); }, kLimitMs)) << state();
        ASSERT_TRUE(wait_until([&] { return active_window() == terminal_window; }, kLimitMs)) << state();
        if (copy.typed.isEmpty()) {
            ++refusals;
            ASSERT_TRUE(wait_until(
                [&] {
                    return log_text().count(QStringLiteral("nothing is pasted into a window that takes only text")) ==
                           refusals;
                },
                kLimitMs))
                << state();
        }
        expected += copy.typed;
        ASSERT_TRUE(wait_until([&] { return file_text() == expected; }, kLimitMs))
            << "typed: " << file_text().toStdString() << "\nexpected: " << expected.toStdString();
        driver.tap(kKeyZ);
        driver.sync();
        expected += QLatin1Char('z');
        ASSERT_TRUE(wait_until([&] { return file_text() == expected; }, kLimitMs))
            << "typed: " << file_text().toStdString() << "\nexpected: " << expected.toStdString();
    }
    EXPECT_FALSE(file_text().contains(QStringLiteral("STALE")));

    xterm.kill();
    xterm.waitForFinished(5000);
    run.process.terminate();
    run.finish(15000);
}

// Picked with its key over bash in an xterm, with bracketed paste on and off: a file whose name
// holds a Ctrl+C and a line end with commands after each reaches the shell as one word naming the
// file; a text holding the same is not typed at all, and the user is told. No command runs.
TEST_F(ClipboardEntryProcess, HostileItemsPickedOverAShellRunNoCommand)
{
    // The rows keep their places, so each pick key keeps its item.
    QSettings(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("clipboard/move_to_top_on_paste"), false);
    test::ProgramRun run({});
    ASSERT_NO_FATAL_FAILURE(wait_for_start(run));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = folder.filePath(QStringLiteral("a\u0003touch pwnedC;touch pwnedD\nb.txt"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        test::ClipboardOwner::Targets targets;
        const char* kind;
    } copies[] = {
        {{{"text/uri-list", QUrl::fromLocalFile(name).toEncoded() + "\r\n"}}, "file"},
        {{{"UTF8_STRING", "ls\x03touch pwnedE\necho \x1b[201~touch pwnedF\n"}}, "text"},
    };
    int id = 0;
    for (const auto& copy : copies) {
        test::ClipboardOwner owner(copy.targets);
        ASSERT_TRUE(owner.owns());
        const QString recorded = QStringLiteral("New content: ID=%1 %2").arg(++id).arg(QLatin1String(copy.kind));
        ASSERT_TRUE(wait_until(
            [&] {
                owner.serve();
                return log_text().contains(recorded);
            },
            kLimitMs))
            << log_text().toStdString();
    }

    qsizetype refusals = 0;
    for (const bool bracketed : {true, false}) {
        SCOPED_TRACE(bracketed ? "bracketed paste on" : "bracketed paste off");
        const QString title = QStringLiteral("pick shell %1").arg(bracketed ? "on" : "off");
        test::BashTerminal terminal(driver, folder.path(), title, bracketed);
        ASSERT_TRUE(terminal.ready());
        const QString terminal_window = QString::number(terminal.window());
        // A pasted row closes the window; a refused one changes nothing, the window included. The
        // terminal is asked for its line only once the paste's keys went out: a chord of the test's
        // own pressed among them turns them into another chord, which pastes nothing.
        const auto pick = [&](std::uint32_t key, bool pasted = true) {
            const qsizetype sent = log_text().count(QStringLiteral("Paste keys sent to"));
            ASSERT_TRUE(wait_until(
                [&] {
                    activate_window(terminal_window);
                    return active_window() == terminal_window;
                },
                kLimitMs))
                << state();
            ASSERT_TRUE(open_by_hotkey()) << state();
            driver.tap(key);
            driver.sync();
            if (pasted) {
                ASSERT_TRUE(wait_until([&] { return !window_shown(); }, kLimitMs)) << state();
                ASSERT_TRUE(
                    wait_until([&] { return log_text().count(QStringLiteral("Paste keys sent to")) > sent; }, kLimitMs))
                    << state();
            }
        };

        // The file is the second row.
        terminal.type("got ");
        ASSERT_NO_FATAL_FAILURE(pick(kKey2));
        const bool arrived = terminal.line_after("got ").has_value();
        EXPECT_EQ(terminal.markers(), QStringList());
        ASSERT_TRUE(arrived) << state();
        EXPECT_EQ(terminal.run_got(), name.toUtf8() + '\0');

        // The text, the first row: the log and the word to the user, and an empty line; the row is
        // not moved, the paste not logged, and the window stays until it is closed.
        ASSERT_NO_FATAL_FAILURE(pick(0x31, false));
        ++refusals;
        EXPECT_TRUE(wait_until(
            [&] { return log_text().count(QStringLiteral("control characters a terminal would act on")) == refusals; },
            kLimitMs))
            << state();
        EXPECT_FALSE(log_text().contains(QStringLiteral("Pasted item 2"))) << state();
        EXPECT_TRUE(window_shown()) << state();
        driver.tap(kEscape);
        driver.sync();
        ASSERT_TRUE(wait_until([&] { return !window_shown(); }, kLimitMs)) << state();
        // Asked once the terminal has the keyboard back: a key pressed before would go nowhere.
        ASSERT_TRUE(wait_until([&] { return active_window() == terminal_window; }, kLimitMs)) << state();
        EXPECT_EQ(terminal.line(), QByteArray());
        EXPECT_EQ(terminal.markers(), QStringList());
    }

    run.process.terminate();
    run.finish(15000);
}

// A window shown over the point that the window manager does not frame: a popup.
bool popup_over(xcb_connection_t* connection, xcb_window_t root, QPoint point)
{
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int k = 0; k < xcb_query_tree_children_length(tree.get()); ++k) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[k]), nullptr),
            &std::free);
        const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[k]), nullptr), &std::free);
        if (attributes && geometry && attributes->override_redirect &&
            attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            QRect(geometry->x, geometry->y, geometry->width, geometry->height).contains(point))
            return true;
    }
    return false;
}

// The calendar button at the right end of a date edit in the filter row opens the calendar each
// time it is clicked, where the program's accessibility tree shows the edit.
TEST_F(ClipboardEntryProcess, TheDateFiltersCalendarButtonOpensTheCalendarEachTime)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    test::ProgramRun run({});
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    ASSERT_NO_FATAL_FAILURE(wait_for_start(run));
    const qint64 pid = run.process.processId();
    ASSERT_TRUE(open_by_hotkey()) << state();
    const auto click = [&](QPoint at) {
        driver.move_to(at.x(), at.y());
        driver.sync();
        driver.button(1, true);
        driver.button(1, false);
        driver.sync();
    };
    std::optional<test::ShownControl> control;
    ASSERT_TRUE(wait_until([&] { return bool(control = test::shown_control(pid, {}, QStringLiteral("Open filters"))); },
                           kLimitMs));
    click(control->rect.center());
    ASSERT_TRUE(wait_until([&] { return bool(control = test::shown_control(pid, {}, QStringLiteral("Start date"))); },
                           kLimitMs));
    // The calendar opens below the edit, or above it where the screen ends.
    const QPoint below(control->rect.left() + 4, control->rect.bottom() + 12);
    const QPoint above(control->rect.left() + 4, control->rect.top() - 12);
    const auto calendar_shown = [&] {
        return popup_over(driver.connection(), driver.root(), below) ||
               popup_over(driver.connection(), driver.root(), above);
    };
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_FALSE(calendar_shown());
        click(QPoint(control->rect.right() - 6, control->rect.center().y()));
        EXPECT_TRUE(wait_until(calendar_shown, kLimitMs)) << state();
        driver.tap(kEscape);
        driver.sync();
        ASSERT_TRUE(wait_until([&] { return !calendar_shown(); }, kLimitMs));
        EXPECT_TRUE(window_shown());
    }

    run.process.terminate();
    run.finish(15000);
}

TEST_F(ClipboardEntryProcess, TheTranslationHotkeyTakesTheSelectionWithoutACopy)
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
    driver.key(kControlLClipboardEntry, true);
    driver.tap(kKeyA);
    driver.key(kControlLClipboardEntry, false);
    driver.sync();

    // The selection is read where X keeps it: no copy keys, so the history records nothing.
    press_hotkey();
    ASSERT_TRUE(wait_until([&] { return log_text().contains("Selected text taken: 11 characters"); }, kLimitMs))
        << log_text().toStdString();
    EXPECT_FALSE(log_text().contains("New content: ID=1 text"));
    EXPECT_FALSE(log_text().contains("Clipboard monitoring is off"));
    EXPECT_FALSE(log_text().contains("falls back to popup input"));

    run.process.terminate();
    run.finish(15000);
}

} // namespace
} // namespace velqa
