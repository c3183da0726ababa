// The input hub over the real X11 hooks, driven by XTest on the test desktop: hook hotkeys,
// gestures with Escape, side buttons and key watchers, and what other programs still receive.

#include "input/hub/input_hub.h"
#include "platform/input_hooks.h"
#include "tests/support/x11_driver.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>

namespace velqa {
namespace {

using test::wait_until;

// The driver takes X keysyms while the hub takes virtual key codes, so one key has two numbers
// here: the C that is tapped as 'c' is bound as 0x43.
constexpr std::uint32_t kControlLInputHub = 0xffe3;
constexpr std::uint32_t kShiftLInputHub = 0xffe1;
constexpr std::uint32_t kEscape = 0xff1b;

// Records the hub's signals on the GUI thread as short texts.
class Recorder : public QObject {
  public:
    // The recorder itself is the context of every connection, so a signal sent from another thread
    // is queued to the recorder's thread, and all the connections end with the recorder. A
    // gesture's phase and id are joined without a space: "start" and 1 become "start1".
    explicit Recorder(InputHub& hub)
    {
        connect(&hub, &InputHub::gesture, this,
                [this](const QString& phase, int id, int, int) { log.push_back(phase + QString::number(id)); });
        // Moves are counted by gesture id and kept out of the log, so that the log shows a start
        // and its finish side by side however many moves came between.
        connect(&hub, &InputHub::moved, this, [this](int id) { ++moves[id]; });
        connect(&hub, &InputHub::hotkey, this, [this](const QString& id) { log.push_back("hotkey " + id); });
        connect(&hub, &InputHub::side_button, this, [this](const QString& b) { log.push_back("side " + b); });
        connect(&hub, &InputHub::key, this, [this](const QString& w, int vk, bool pressed) {
            log.push_back(QStringLiteral("key %1 %2 %3").arg(w).arg(vk, 0, 16).arg(pressed ? "down" : "up"));
        });
        connect(&hub, &InputHub::failure, this, [this](const QString& m) { log.push_back("failure " + m); });
        connect(&hub, &InputHub::foreground, this,
                [this](quintptr w) { log.push_back("foreground " + QString::number(w)); });
        connect(&hub, &InputHub::mouse_captured, this,
                [this](const QString& w, const QStringList&, const QString& b, bool pressed, int x, int y, qulonglong) {
                    log.push_back(
                        QStringLiteral("captured %1 %2 %3 %4,%5").arg(w, b).arg(pressed ? "down" : "up").arg(x).arg(y));
                });
    }
    // Matches a whole entry; the tests use log.filter where a part of the text is enough.
    bool has(const QString& entry) const { return log.contains(entry); }
    QStringList log;
    std::map<int, int> moves;
};

class InputHubDesktop : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A failure here skips the test body but not TearDown, which is why TearDown checks for a
        // missing hub.
        ASSERT_TRUE(driver.ok());
        hub = std::make_unique<InputHub>(platform::make_input_hooks());
        recorder = std::make_unique<Recorder>(*hub);
    }
    void TearDown() override
    {
        // The recorder goes first: its connections are cut, so whatever stop still sends is not
        // logged by an object about to die.
        recorder.reset();
        if (hub)
            hub->stop();
        hub.reset();
    }
    // Registrations install the hooks on the hook thread a moment later.
    void wait_hooks()
    {
        // Keys or buttons driven before the hooks are in could pass the hub by, so the tests that
        // press any call this after they register.
        ASSERT_TRUE(wait_until([this] { return hub->hooks_installed(); }));
    }

    test::X11Driver driver;
    std::unique_ptr<InputHub> hub;
    std::unique_ptr<Recorder> recorder;
};

TEST_F(InputHubDesktop, HookHotkeyFiresOnceAndIsSwallowed)
{
    test::ProbeWindow probe(100, 100, 200, 200);
    // Both modifiers may stand in one string joined by a plus; the key is given apart as its
    // virtual key code.
    ASSERT_TRUE(hub->bind_hotkey("hotkey-1", {"ctrl+shift"}, 0x43));
    wait_hooks();
    driver.key(kControlLInputHub, true);
    driver.key(kShiftLInputHub, true);
    driver.tap('c');
    driver.key(kShiftLInputHub, false);
    driver.key(kControlLInputHub, false);
    // Tapped after the chord is released, so nothing claims it. With the two modifiers it makes
    // the three presses the probe waits for, while the c between them is missing.
    driver.tap('a');
    driver.sync();
    ASSERT_TRUE(wait_until([this] { return recorder->has("hotkey hotkey-1"); }));
    ASSERT_TRUE(wait_until([&probe] {
        probe.drain();
        return probe.key_presses.size() >= 3; // ctrl, shift, a
    }));
    EXPECT_EQ(recorder->log.count("hotkey hotkey-1"), 1);
    EXPECT_EQ(probe.key_presses.size(), 3u) << "the chord's key reached another program";
}

TEST_F(InputHubDesktop, GestureStartsMovesFinishesAndEscapeCancels)
{
    test::ProbeWindow probe(0, 0, 800, 600);
    // The binding is Ctrl with the left button. The call returns false when it refuses a binding,
    // so the result is checked before any input is driven.
    ASSERT_TRUE(hub->configure_gestures({{{"ctrl"}, "left"}}, true));
    wait_hooks();
    driver.move_to(100, 100);
    driver.key(kControlLInputHub, true);
    driver.button(1, true);
    driver.sync();
    // The start is awaited before the pointer moves on, so that the two moves below fall inside
    // the running gesture.
    ASSERT_TRUE(wait_until([this] { return recorder->has("start1"); }));
    driver.move_to(150, 120);
    driver.move_to(200, 140);
    driver.button(1, false);
    driver.sync();
    ASSERT_TRUE(wait_until([this] { return recorder->has("finish1"); })) << recorder->log.join(", ").toStdString();
    driver.key(kControlLInputHub, false);
    // Neighbouring places in the log mean that nothing else, such as a cancel, was reported
    // between start and finish.
    EXPECT_EQ(recorder->log.indexOf("start1"), recorder->log.indexOf("finish1") - 1);
    EXPECT_GE(recorder->moves[1], 1);
    // The moved signal carries only the gesture's id; the position is asked for separately by that
    // id.
    const auto position = hub->take_position(1);
    ASSERT_TRUE(position.has_value() || recorder->moves[1] >= 1);

    // The second gesture gets id 2. It is ended by Escape while the button is still down, so the
    // release that follows must not turn it into a finish.
    driver.key(kControlLInputHub, true);
    driver.button(1, true);
    driver.move_to(220, 160);
    driver.sync();
    ASSERT_TRUE(wait_until([this] { return recorder->has("start2"); }));
    probe.focus(); // the keys below must reach the probe unless the hub swallows them
    driver.tap(kEscape);
    driver.button(1, false);
    driver.key(kControlLInputHub, false);
    driver.tap('a');
    driver.sync();
    ASSERT_TRUE(wait_until([this] { return recorder->has("cancel2"); }));
    EXPECT_FALSE(hub->accepts(2));
    ASSERT_TRUE(wait_until([&probe] {
        probe.drain();
        return probe.key_presses.size() >= 3; // ctrl twice, a
    }));
    EXPECT_EQ(probe.key_presses.size(), 3u) << "Escape reached another program";
    // The probe covers the area of both gestures, so either left press would have been recorded
    // here had it not been swallowed.
    EXPECT_TRUE(probe.button_presses.empty()) << "the gesture's press reached another program";
}

TEST_F(InputHubDesktop, SideButtonsReportAndSwallowListedOnes)
{
    test::ProbeWindow probe(0, 0, 800, 600);
    driver.move_to(300, 300);
    // Only x1 is listed. Button 8 is therefore reported and swallowed, while button 9 is reported
    // as x2 and still passed on.
    hub->configure_side_buttons(true, {"x1"}, false);
    wait_hooks();
    driver.button(8, true);
    driver.button(8, false);
    driver.button(9, true);
    driver.button(9, false);
    driver.sync();
    ASSERT_TRUE(wait_until([this] { return recorder->has("side x1") && recorder->has("side x2"); }));
    // Button 9 is driven last, so an 8 that got through would stand before it in the list and the
    // comparison with {9} would fail.
    ASSERT_TRUE(wait_until([&probe] {
        probe.drain();
        return !probe.button_presses.empty();
    }));
    EXPECT_EQ(probe.button_presses, (std::vector<std::uint8_t>{9}));
}

TEST_F(InputHubDesktop, KeyWatcherSeesPressAndReleaseAndHooksGoAway)
{
    // Watched keys are virtual key codes, and the recorder writes them in hexadecimal: 0x41
    // appears as "key w 41 down" and "key w 41 up".
    hub->watch_keys("w", {0x41});
    wait_hooks();
    driver.tap('a');
    driver.sync();
    ASSERT_TRUE(wait_until([this] { return recorder->has("key w 41 up"); }));
    EXPECT_EQ(recorder->log.filter("key w").size(), 2);
    hub->unwatch_keys("w");
    // This was the only registration, so the hooks have no more use. They go on the hook thread,
    // hence the wait.
    EXPECT_TRUE(wait_until([this] { return !hub->hooks_installed(); }));
}

TEST_F(InputHubDesktop, MouseCaptureTakesPressesInsideItsBoundsOnly)
{
    test::ProbeWindow probe(0, 0, 800, 600);
    // The capture has a bounding area, a list of areas left out of it and a list of buttons. Of
    // the three clicks below, 100,100 is taken, 500,500 lies outside the bounds and 10,10 lies in
    // the part left out, so the probe gets two.
    ASSERT_TRUE(hub->capture_mouse("scroll", InputHubMouseCapture{{0, 0, 400, 400}, {{0, 0, 50, 50}}, {{{}, "left"}}}));
    wait_hooks();
    for (auto [x, y] : {std::pair{100, 100}, std::pair{500, 500}, std::pair{10, 10}}) {
        driver.move_to(x, y);
        driver.button(1, true);
        driver.button(1, false);
    }
    driver.sync();
    ASSERT_TRUE(wait_until([&probe] {
        probe.drain();
        return probe.button_presses.size() >= 2;
    }));
    EXPECT_EQ(probe.button_presses.size(), 2u) << "a captured press reached another program";
    // Raw events carry no position: a release is placed where the pointer is when it is read.
    ASSERT_TRUE(wait_until([this] { return recorder->log.filter("captured scroll left up").size() == 1; }))
        << recorder->log.join(", ").toStdString();
    EXPECT_TRUE(recorder->has("captured scroll left down 100,100"));
    // One click was taken, which gives one down and one up entry and nothing for the other two.
    EXPECT_EQ(recorder->log.filter("captured").size(), 2);
}

TEST_F(InputHubDesktop, ForegroundChangesAreReported)
{
    hub->watch_foreground("clipboard");
    const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_connection_t* c = driver.connection();
    // The zero lets the server create the atom if no one has yet, and the length leaves out the
    // terminating null. The reply belongs to the caller and is freed below.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    ASSERT_NE(atom, nullptr);
    // The hook comes up on its own thread: change the property until a change is seen.
    std::uint32_t window = 0x1234500;
    const bool seen = wait_until([&] {
        // A new value for each try, so that a write made before the hook was up does not leave
        // later tries repeating the same one.
        ++window;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, driver.root(), atom->atom, XCB_ATOM_WINDOW, 32, 1, &window);
        driver.sync();
        return !recorder->log.filter("foreground").isEmpty();
    });
    std::free(atom);
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace velqa
