#include "core/window_helpers.h"
#include "tests/support/wait_until.h"

#include "platform/fake/fake_integration.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

namespace velqa {
namespace {

using test::wait_until;

using platform::FakeWindowSystem;

class WindowHelpersTest : public ::testing::Test {
  protected:
    platform::FakeIntegration platform;
    FakeWindowSystem* fake = platform.windows.get();
};

TEST_F(WindowHelpersTest, PerWindowCallsLeaveTheirResultInLastError)
{
    EXPECT_TRUE(set_window_topmost(7, true));
    EXPECT_EQ(last_error(), 0u);
    EXPECT_TRUE(fake->topmost[7]);
    EXPECT_TRUE(set_window_owner(7, 9));
    EXPECT_EQ(fake->owner[7], 9u);

    fake->fail_with = platform::kErrorInvalidWindowHandle;
    EXPECT_FALSE(set_window_topmost(7, false));
    EXPECT_EQ(last_error(), 1400u);
    EXPECT_FALSE(set_window_click_through(7, true));
    EXPECT_EQ(last_error(), 1400u);
    EXPECT_FALSE(set_window_owner(7, 0));
    EXPECT_EQ(win_error_text(last_error()), QStringLiteral("[WinError 1400]"));
}

TEST_F(WindowHelpersTest, ClickThroughAlreadyInPlaceChangesNothing)
{
    EXPECT_TRUE(set_window_click_through(5, false));
    EXPECT_EQ(fake->click_through_changes, 0);
    EXPECT_TRUE(set_window_click_through(5, true));
    EXPECT_TRUE(set_window_click_through(5, true));
    EXPECT_EQ(fake->click_through_changes, 1);
    EXPECT_TRUE(fake->click_through[5]);
}

TEST_F(WindowHelpersTest, RoundedCornersOnlyFromWindows11)
{
    struct Case {
        unsigned build;
        bool windows_11;
        int calls;
    };
    for (const Case& c : {Case{0, false, 0}, Case{19045, false, 0}, Case{21999, false, 0}, Case{22000, true, 1}}) {
        SCOPED_TRACE(c.build);
        fake->build_number = c.build;
        fake->corner_calls = 0;
        EXPECT_EQ(is_windows_11(), c.windows_11);
        EXPECT_EQ(set_window_rounded_corners(3, true), c.windows_11);
        EXPECT_EQ(fake->corner_calls, c.calls);
        if (!c.windows_11) {
            EXPECT_EQ(last_error(), platform::kErrorNotSupported);
        }
    }
}

TEST_F(WindowHelpersTest, CaptureExclusionFillsTheSetEveryCaptureConsultsAndMarksTheWindow)
{
    ASSERT_TRUE(set_window_excluded_from_capture(41, true));
    ASSERT_TRUE(set_window_excluded_from_capture(41, true));
    EXPECT_EQ(platform::capture_excluded_windows(), std::vector<platform::NativeWindow>{41});
    // The window carries the mark too, for the program's processes that grab on their own.
    EXPECT_TRUE(fake->capture_marks.at(41));
    ASSERT_TRUE(set_window_excluded_from_capture(41, false));
    EXPECT_FALSE(platform::is_excluded_from_capture(41));
    EXPECT_FALSE(fake->capture_marks.at(41));
    // A mark the window system cannot make leaves the exclusion itself as it is.
    fake->fail_with = platform::kErrorNotSupported;
    ASSERT_TRUE(set_window_excluded_from_capture(43, true));
    EXPECT_TRUE(platform::is_excluded_from_capture(43));
    ASSERT_TRUE(set_window_excluded_from_capture(43, false));
    EXPECT_FALSE(platform::is_excluded_from_capture(43));
    fake->fail_with = platform::kErrorSuccess;
    EXPECT_FALSE(set_window_excluded_from_capture(0, true));
    EXPECT_EQ(last_error(), platform::kErrorInvalidWindowHandle);
}

// Windows before 2004 cannot keep a window out of captures; other systems always can.
TEST_F(WindowHelpersTest, CaptureExclusionNeedsWindows2004)
{
    struct Case {
        unsigned build;
        bool excluded;
    };
    for (const Case& c : {Case{0, true}, Case{18363, false}, Case{19041, true}, Case{22631, true}}) {
        SCOPED_TRACE(c.build);
        fake->build_number = c.build;
        EXPECT_EQ(set_window_excluded_from_capture(52, true), c.excluded);
        EXPECT_EQ(platform::is_excluded_from_capture(52), c.excluded);
        if (!c.excluded) {
            EXPECT_EQ(last_error(), platform::kErrorNotSupported);
        }
        EXPECT_TRUE(set_window_excluded_from_capture(52, false)); // taking it out always works
    }
}

TEST_F(WindowHelpersTest, BalloonTextIsCutTo255Characters)
{
    ASSERT_TRUE(show_tray_balloon(QString(300, QLatin1Char('x')), 10000));
    EXPECT_EQ(fake->balloon_text, QString(255, QLatin1Char('x')));
    EXPECT_EQ(fake->balloon_timeout_ms, 10000);
    fake->balloon_available = false;
    EXPECT_FALSE(show_tray_balloon(QStringLiteral("short"), 10000));
}

TEST_F(WindowHelpersTest, GameInFront)
{
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(child.waitForStarted(10000));
    const std::int64_t child_pid = child.processId();

    struct Case {
        const char* name;
        bool full_screen;
        std::int64_t foreground;
        QStringList games;
        bool expected;
    };
    const Case cases[] = {
        {"full-screen application of another process", true, 0, {}, true},
        {"nothing in front", false, 0, {}, false},
        {"own window in front", false, ::getpid(), {}, false},
        {"unrecorded program", false, child_pid, {QStringLiteral("/opt/game/game.bin")}, false},
        {"recorded game, other case and separators",
         false,
         child_pid,
         {QStringLiteral("x"), QStringLiteral("\\USR\\BIN\\SLEEP")},
         true},
        {"recorded game, exact path", false, child_pid, {QStringLiteral("/usr/bin/sleep")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->full_screen_in_front = c.full_screen;
        fake->foreground_pid = c.foreground;
        fake->games = c.games;
        EXPECT_EQ(is_game_in_foreground(), c.expected);
    }
    child.kill();
    child.waitForFinished(10000);
}

TEST_F(WindowHelpersTest, RecordsOfOneCharacterOrNoneAreNoGames)
{
    fake->games = {QString(), QStringLiteral("C"), QStringLiteral("C:\\Games\\a.exe")};
    EXPECT_EQ(known_game_executables(), QStringList{QStringLiteral("C:\\Games\\a.exe")});
}

TEST_F(WindowHelpersTest, SeveralTrimRequestsGiveOneTrimOfEveryBufferAndABusyProgramPostponesIt)
{
    int busy_checks = 0;
    bool busy = false;
    set_working_set_trim_busy_check([&] {
        ++busy_checks;
        return busy;
    });

    // The last request counts: the long delay of the first call does not hold the trim back.
    schedule_working_set_trim(60000);
    schedule_working_set_trim(30000);
    schedule_working_set_trim(20);
    ASSERT_TRUE(wait_until([&] { return fake->trims == 1; }));
    EXPECT_EQ(busy_checks, 1);
    EXPECT_EQ(platform.screen->idle_releases, 1) << "the trim gives back the screen grabber's idle buffers too";

    busy = true;
    schedule_working_set_trim(20);
    ASSERT_TRUE(wait_until([&] { return busy_checks >= 3; }));
    EXPECT_EQ(fake->trims, 1) << "a trim ran while the program was busy";
    EXPECT_EQ(platform.screen->idle_releases, 1);
    busy = false;
    ASSERT_TRUE(wait_until([&] { return fake->trims == 2; }));

    set_working_set_trim_busy_check({});
    // No request is left over: the timer is not running any more.
    const int checks = busy_checks;
    schedule_working_set_trim(20);
    ASSERT_TRUE(wait_until([&] { return fake->trims == 3; }));
    EXPECT_EQ(busy_checks, checks);
}

// Without a GUI application (a worker process, a headless start) nothing reaches a display:
// every window call fails as not supported and every query answers "nothing".
TEST(WindowHelpersWithoutDisplay, CallsFailCleanly)
{
    const auto native = platform::make_native_integration();
    const platform::IntegrationScope scope(*native);
    ASSERT_FALSE(window_system().is_available());
    EXPECT_FALSE(set_window_topmost(1, true));
    EXPECT_EQ(last_error(), platform::kErrorNotSupported);
    EXPECT_FALSE(set_window_click_through(1, true));
    EXPECT_FALSE(set_window_owner(1, 2));
    EXPECT_FALSE(show_tray_balloon(QStringLiteral("x"), 10000));
    EXPECT_FALSE(is_game_in_foreground());
    EXPECT_FALSE(is_windows_11());
}

} // namespace
} // namespace velqa
