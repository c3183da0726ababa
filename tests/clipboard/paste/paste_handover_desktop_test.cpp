// The paste hand-over on the test desktop: a line edit of another process gets the clipboard's
// text after this program's window was in front, also while Shift is held down; a terminal,
// which types Ctrl+V as a character, gets it too, with the line ends programs here write.
#include "clipboard/paste/paste_handover.h"
#include "platform/clipboard.h"
#include "platform/foreground_windows.h"
#include "platform/integration.h"
#include "tests/clipboard/paste/paste_client_peer.h"
#include "tests/support/x11_driver.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <X11/keysym.h>

using namespace velqa;
using namespace velqa::clipboard;

namespace {

constexpr int kWaitMs = 10000;

bool own_window_in_front(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    return QTest::qWaitFor([] { return foreground_is_own_process(); }, kWaitMs);
}

} // namespace

TEST(PasteHandoverDesktop, TheClientGetsTheTextWithModifiersReleased)
{
    auto service = platform::integration().foreground_windows();
    ASSERT_TRUE(service->is_available());
    test::PasteClientPeer client;
    const WindowHandle target = client.wait_for_line(QStringLiteral("ready ")).toULongLong();
    ASSERT_NE(target, 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->foreground() == target; }, kWaitMs));
    EXPECT_FALSE(foreground_is_own_process());

    ForegroundWindowTracker tracker;
    tracker.start();
    EXPECT_EQ(tracker.target(), target);

    QWidget own;
    own.setWindowTitle(QStringLiteral("clipboard window"));
    own.resize(200, 100);
    tracker.ignore_filter = [&own](quintptr window) { return window == own.winId(); };
    ASSERT_TRUE(own_window_in_front(own));
    EXPECT_EQ(tracker.target(), target);
    tracker.stop();

    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    paste_to_target(tracker.target());
    EXPECT_EQ(client.wait_for_line(QStringLiteral("text ")), QStringLiteral("pasted"));
    EXPECT_EQ(service->foreground(), target);

    // Shift held: the client still sees Ctrl+V, not Ctrl+Shift+V.
    ASSERT_TRUE(own_window_in_front(own));
    QGuiApplication::clipboard()->setText(QStringLiteral("again"));
    test::X11Driver driver;
    driver.key(XK_Shift_L, true);
    driver.sync();
    ASSERT_TRUE(service->key_is_down(0x10));
    paste_to_target(target);
    EXPECT_EQ(client.wait_for_line(QStringLiteral("text ")), QStringLiteral("pastedagain"));
    EXPECT_FALSE(service->key_is_down(0x10));
}

TEST(PasteHandoverDesktop, ATerminalGetsTheTextThroughItsOwnPasteKeys)
{
    auto service = platform::integration().foreground_windows();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString received = folder.filePath(QStringLiteral("received"));
    // Byte by byte into the file, as the terminal hands them on.
    QProcess xterm;
    xterm.start(QStringLiteral("xterm"), {"-T", "paste xterm", "-geometry", "40x4+60+60", "-e", "sh", "-c",
                                          QStringLiteral("stty -icanon; exec cat > '%1'").arg(received)});
    test::X11Driver driver;
    const WindowHandle target = driver.window_titled(QStringLiteral("paste xterm"));
    ASSERT_NE(target, 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->foreground() == target; }, kWaitMs));

    QWidget own;
    own.setWindowTitle(QStringLiteral("clipboard window"));
    own.resize(200, 100);
    ASSERT_TRUE(own_window_in_front(own));
    // Written as the history writes it, through the platform's clipboard.
    const std::string written = "one\r\ntwo";
    ASSERT_TRUE(platform::integration().clipboard()->offer({{"UTF8_STRING", {written.begin(), written.end()}}}, true));
    paste_to_target(target);
    const auto file_text = [&] {
        QFile file(received);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return file_text() == QStringLiteral("one\ntwo"); }, kWaitMs))
        << file_text().toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("one\ntwo"));
    xterm.kill();
    xterm.waitForFinished(5000);
}
