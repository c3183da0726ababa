// The captures of the program as a user starts them on the test desktop: a one-shot quick save
// of the screen under the pointer, its notice and the ones that fail, and the resident instance
// opened by the tray icon's click, where a second hotkey press while the editor is open opens no
// second editor.
#include "tests/app/program_run.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace velqa {
namespace {

using test::ProgramRun;
using test::wait_until;

QString run_tool(const QString& tool, const QStringList& args)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(15000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QImage run_tool_image(const QString& tool, const QStringList& args)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(15000))
        return {};
    return QImage::fromData(process.readAllStandardOutput(), "PNG");
}

// How many pixels differ in colour (every one when the sizes differ).
int differing_pixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += qRed(a.pixel(x, y)) != qRed(b.pixel(x, y)) || qGreen(a.pixel(x, y)) != qGreen(b.pixel(x, y)) ||
                     qBlue(a.pixel(x, y)) != qBlue(b.pixel(x, y));
    return count;
}

// Where two pictures of one size differ, for a failure's message.
QRect differing_area(const QImage& a, const QImage& b)
{
    QRect area;
    if (a.size() != b.size())
        return area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff))
                area |= QRect(x, y, 1, 1);
    return area;
}

QPoint pointer_position()
{
    const QString shell = run_tool(QStringLiteral("xdotool"), {"getmouselocation", "--shell"});
    static const QRegularExpression x(QStringLiteral("X=(-?\\d+)")), y(QStringLiteral("Y=(-?\\d+)"));
    return QPoint(x.match(shell).captured(1).toInt(), y.match(shell).captured(1).toInt());
}

// The monitors as RandR lists them ("0: +*DUMMY0 1920/508x1080/286+0+0  DUMMY0").
QList<QRect> monitors()
{
    QList<QRect> out;
    static const QRegularExpression row(QStringLiteral("(\\d+)/\\d+x(\\d+)/\\d+\\+(-?\\d+)\\+(-?\\d+)"));
    for (auto it = row.globalMatch(run_tool(QStringLiteral("xrandr"), {"--listmonitors"})); it.hasNext();) {
        const auto m = it.next();
        out << QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    }
    return out;
}

struct WindowInfo {
    QString id;
    QRect geometry;
};

// The mapped windows of a process, with their places on the desktop.
QList<WindowInfo> visible_windows(qint64 pid)
{
    QList<WindowInfo> out;
    const QStringList ids =
        run_tool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pid)})
            .split('\n', Qt::SkipEmptyParts);
    static const QRegularExpression position(QStringLiteral("Position: (-?\\d+),(-?\\d+)")),
        size(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    for (const QString& id : ids) {
        const QString text = run_tool(QStringLiteral("xdotool"), {"getwindowgeometry", id});
        const auto p = position.match(text), s = size.match(text);
        if (p.hasMatch() && s.hasMatch())
            out << WindowInfo{
                id, QRect(p.captured(1).toInt(), p.captured(2).toInt(), s.captured(1).toInt(), s.captured(2).toInt())};
    }
    return out;
}

class CaptureProcess : public ::testing::Test {
  protected:
    void SetUp() override
    {
        QSettings stored(settings_file(), QSettings::IniFormat);
        stored.setValue(QStringLiteral("app/log_level"), QStringLiteral("DEBUG"));
        stored.setValue(QStringLiteral("app/capture_include_cursor"), false);
        stored.setValue(QStringLiteral("app/screenshot_save_enabled"), false);
    }
    QString log_text() const { return test::sandbox_log_text(sandbox.path()); }
    QString settings_file() const { return sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"); }
    test::Sandbox sandbox;
};

TEST_F(CaptureProcess, OneShotQuickSaveOfTheFullScreenWritesTheScreenUnderThePointer)
{
    const QString folder = sandbox.path() + QStringLiteral("/shots");
    // The desktop at rest first: what an earlier test's windows leave as they go (a close the
    // window manager still carries out, a fade) would be in the capture and gone from the look
    // after it.
    QImage look;
    wait_until(
        [&] {
            const QImage next = run_tool_image(QStringLiteral("import"), {"-window", "root", "png:-"});
            const bool still = !look.isNull() && differing_pixels(look, next) == 0;
            look = next;
            return still;
        },
        10000);
    ProgramRun run({"--capture=quick_save", "--full", "--save", folder});
    ASSERT_EQ(run.finish(), 0) << run.process.readAll().toStdString();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << log_text().toStdString();
    const QImage saved(QDir(folder).filePath(files[0]));

    QRect screen;
    for (const QRect& monitor : monitors())
        if (monitor.contains(pointer_position()))
            screen = monitor;
    ASSERT_FALSE(screen.isEmpty());
    ASSERT_EQ(saved.size(), screen.size());
    // The "Saved" toast closes with the program; a compositor may still be fading it out.
    const QString crop =
        QStringLiteral("%1x%2+%3+%4").arg(screen.width()).arg(screen.height()).arg(screen.x()).arg(screen.y());
    QImage grabbed;
    int differing = -1;
    const bool same = wait_until(
        [&] {
            grabbed = run_tool_image(QStringLiteral("import"), {"-window", "root", "-crop", crop, "+repage", "png:-"});
            differing = differing_pixels(saved, grabbed);
            return differing == 0;
        },
        10000);
    const QRect area = differing_area(saved, grabbed);
    EXPECT_TRUE(same) << "the file is the desktop's own pixels; " << differing << " differ, within " << area.x() << ","
                      << area.y() << " " << area.width() << "x" << area.height();
}

// The desktop's notification service, as far as a notice handed to it goes.
class FakeNotifications : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Notify"))
            return false;
        summaries << message.arguments().value(3).toString();
        connection.send(message.createReply(QVariantList{uint(summaries.size())}));
        return true;
    }
    QStringList summaries;
};

// Its "Saved" notice goes to the desktop, which shows it after the process is gone.
TEST_F(CaptureProcess, AOneShotQuickSaveLeavesItsNoticeWithTheDesktop)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "the test desktop runs a session bus";
    FakeNotifications service;
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &service));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    const QString folder = sandbox.path() + QStringLiteral("/shots");
    ProgramRun run({"--capture=quick_save", "--full", "--save", folder});
    // The service answers from this event loop while the program runs.
    const bool ended = wait_until([&] { return run.process.state() == QProcess::NotRunning; }, 20000);
    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    ASSERT_TRUE(ended);
    EXPECT_EQ(run.process.exitCode(), 0) << run.process.readAll().toStdString();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(service.summaries, QStringList{QStringLiteral("Saved: ") + files[0]});
}

// A one-shot quick save that cannot do its job ends at once, says why on its error output and reports the failure;
// nothing waits for a message box nobody may see.
TEST_F(CaptureProcess, AFailedOneShotQuickSaveExitsWithTheReason)
{
    const QString blocker = sandbox.path() + QStringLiteral("/a-file");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* name;
        QStringList area;
        QString folder;
        const char* reason;
    } cases[] = {
        {"the save folder cannot be made", {"--full"}, blocker + QStringLiteral("/shots"), "nothing was saved"},
        {"the area is off every screen",
         {"--region", "-90000,-90000,50,50"},
         sandbox.path() + QStringLiteral("/shots"),
         "nothing was captured"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(QStringList{"--capture=quick_save"} + c.area + QStringList{"--save", c.folder},
                       QProcess::SeparateChannels);
        const int code = run.finish();
        const QString errors = QString::fromLocal8Bit(run.process.readAllStandardError());
        EXPECT_GT(code, 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String(c.reason)))
            << "the reason is on the error output: " << errors.toStdString();
        EXPECT_TRUE(QDir(c.folder).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(CaptureProcess, TrayClickOpensTheEditorAndASecondHotkeyPressOpensNoOther)
{
    ProgramRun resident({});
    test::WizardCloser wizard;
    ASSERT_TRUE(wait_until(
        [&] {
            wizard.look();
            return log_text().contains(QStringLiteral("Start-up preload finished"));
        },
        20000))
        << resident.process.readAll().toStdString();
    const qint64 pid = resident.process.processId();
    QRect desktop;
    for (const QRect& monitor : monitors())
        desktop = desktop.united(monitor);
    const auto editors = [&] {
        int count = 0;
        for (const WindowInfo& window : visible_windows(pid))
            count += window.geometry == desktop;
        return count;
    };
    // The tray icon is the one small window the resident shows.
    WindowInfo icon;
    ASSERT_TRUE(wait_until(
        [&] {
            for (const WindowInfo& window : visible_windows(pid))
                if (window.geometry.width() <= 64 && window.geometry.height() <= 64)
                    icon = window;
            return !icon.id.isEmpty();
        },
        15000));
    run_tool(QStringLiteral("xdotool"), {"mousemove", "--window", icon.id, "4", "4", "click", "1"});
    ASSERT_TRUE(wait_until([&] { return editors() == 1; }, 15000)) << log_text().toStdString();

    run_tool(QStringLiteral("xdotool"), {"key", "ctrl+1"});
    ASSERT_TRUE(wait_until(
        [&] {
            return log_text().contains(
                QStringLiteral("The screenshot window already exists, repeated trigger ignored"));
        },
        15000))
        << log_text().toStdString();
    EXPECT_EQ(editors(), 1);

    run_tool(QStringLiteral("xdotool"), {"key", "Escape"});
    EXPECT_TRUE(wait_until([&] { return editors() == 0; }, 15000));
    EXPECT_EQ(log_text().count(QStringLiteral("Screenshot session resources released")), 1);
    EXPECT_EQ(resident.process.state(), QProcess::Running);
}

TEST_F(CaptureProcess, NoHotkeyIsHeldWhileTheFirstStartsWizardRunsAndItsChordCapturesAfterwards)
{
    {
        QSettings stored(settings_file(), QSettings::IniFormat);
        stored.setValue(QStringLiteral("app/hotkey"), QStringLiteral("ctrl+shift+7"));
    }
    ProgramRun resident({});
    test::X11Driver driver;
    ASSERT_TRUE(driver.ok());
    ASSERT_NE(driver.window_titled(QStringLiteral("Welcome to Velqa")), 0u) << log_text().toStdString();
    {
        // Another program can take the default and the stored chord while the wizard is open. The
        // wizard's hotkey fields check a chord by holding it for a moment, so a grab that meets
        // such a check is tried again.
        constexpr std::uint16_t kControl = 4, kShift = 1;
        test::X11Driver other;
        EXPECT_TRUE(wait_until([&] { return other.grab_key('1', kControl); }, 5000));
        EXPECT_TRUE(wait_until([&] { return other.grab_key('7', kControl | kShift); }, 5000));
    }
    // The tray icon, the one small window the resident shows, waits for the wizard as well.
    const qint64 pid = resident.process.processId();
    const auto tray_icons = [&] {
        int count = 0;
        for (const WindowInfo& window : visible_windows(pid))
            count += window.geometry.width() <= 64 && window.geometry.height() <= 64;
        return count;
    };
    EXPECT_EQ(tray_icons(), 0);
    ASSERT_TRUE(driver.close_window_titled(QStringLiteral("Welcome to Velqa")));
    ASSERT_TRUE(wait_until([&] { return log_text().contains(QStringLiteral("Start-up preload finished")); }, 20000))
        << resident.process.readAll().toStdString();
    EXPECT_TRUE(log_text().contains(QStringLiteral("Global hotkey registered: screenshot slot 1 = ctrl+shift+7")))
        << log_text().toStdString();
    EXPECT_TRUE(wait_until([&] { return tray_icons() == 1; }, 15000));
    QRect desktop;
    for (const QRect& monitor : monitors())
        desktop = desktop.united(monitor);
    const auto editors = [&] {
        int count = 0;
        for (const WindowInfo& window : visible_windows(pid))
            count += window.geometry == desktop;
        return count;
    };
    run_tool(QStringLiteral("xdotool"), {"key", "ctrl+shift+7"});
    ASSERT_TRUE(wait_until([&] { return editors() == 1; }, 15000)) << log_text().toStdString();
    run_tool(QStringLiteral("xdotool"), {"key", "Escape"});
    EXPECT_TRUE(wait_until([&] { return editors() == 0; }, 15000));
}

} // namespace
} // namespace velqa
