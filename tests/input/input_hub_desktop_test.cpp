// The input hub over the real X11 hooks, driven by XTest on the test desktop: hook hotkeys,
// gestures with Escape, side buttons and key watchers, and what other programs still receive.

#include "input/hub/input_hub.h"
#include "platform/input_hooks.h"
#include "tests/input/x11_driver.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>

namespace velqa {
namespace {

using test::wait_for;

constexpr std::uint32_t kControlL = 0xffe3;
constexpr std::uint32_t kShiftL = 0xffe1;
constexpr std::uint32_t kEscape = 0xff1b;

// Records the hub's signals on the GUI thread as short texts.
class Recorder : public QObject {
public:
    explicit Recorder(InputHub& hub)
    {
        connect(&hub, &InputHub::gesture, this, [this](const QString& phase, int id, int, int) {
            log.push_back(phase + QString::number(id));
        });
        connect(&hub, &InputHub::moved, this, [this](int id) { ++moves[id]; });
        connect(&hub, &InputHub::hotkey, this, [this](const QString& id) { log.push_back("hotkey " + id); });
        connect(&hub, &InputHub::side_button, this, [this](const QString& b) { log.push_back("side " + b); });
        connect(&hub, &InputHub::key, this, [this](const QString& w, int vk, bool pressed) {
            log.push_back(QStringLiteral("key %1 %2 %3").arg(w).arg(vk, 0, 16).arg(pressed ? "down" : "up"));
        });
        connect(&hub, &InputHub::failure, this, [this](const QString& m) { log.push_back("failure " + m); });
    }
    bool has(const QString& entry) const { return log.contains(entry); }
    QStringList log;
    std::map<int, int> moves;
};

class InputHubDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.ok());
        hub = std::make_unique<InputHub>(platform::make_input_hooks());
        recorder = std::make_unique<Recorder>(*hub);
    }
    void TearDown() override
    {
        recorder.reset();
        if (hub)
            hub->stop();
        hub.reset();
    }
    // Registrations install the hooks on the hook thread a moment later.
    void wait_hooks() { ASSERT_TRUE(wait_for([this] { return hub->hooks_installed(); })); }

    test::X11Driver driver;
    std::unique_ptr<InputHub> hub;
    std::unique_ptr<Recorder> recorder;
};

TEST_F(InputHubDesktop, HookHotkeyFiresOnceAndIsSwallowed)
{
    test::ProbeWindow probe(100, 100, 200, 200);
    ASSERT_TRUE(hub->bind_hotkey("hotkey-1", {"ctrl+shift"}, 0x43));
    wait_hooks();
    driver.key(kControlL, true);
    driver.key(kShiftL, true);
    driver.tap('c');
    driver.key(kShiftL, false);
    driver.key(kControlL, false);
    driver.tap('a');
    driver.sync();
    ASSERT_TRUE(wait_for([this] { return recorder->has("hotkey hotkey-1"); }));
    ASSERT_TRUE(wait_for([&probe] {
        probe.drain();
        return probe.key_presses.size() >= 3;  // ctrl, shift, a
    }));
    EXPECT_EQ(recorder->log.count("hotkey hotkey-1"), 1);
    EXPECT_EQ(probe.key_presses.size(), 3u) << "the chord's key reached another program";
}

TEST_F(InputHubDesktop, GestureStartsMovesFinishesAndEscapeCancels)
{
    test::ProbeWindow probe(0, 0, 800, 600);
    ASSERT_TRUE(hub->configure_gestures({{{"ctrl"}, "left"}}, true));
    wait_hooks();
    driver.move_to(100, 100);
    driver.key(kControlL, true);
    driver.button(1, true);
    driver.sync();
    ASSERT_TRUE(wait_for([this] { return recorder->has("start1"); }));
    driver.move_to(150, 120);
    driver.move_to(200, 140);
    driver.button(1, false);
    driver.sync();
    ASSERT_TRUE(wait_for([this] { return recorder->has("finish1"); })) << recorder->log.join(", ").toStdString();
    driver.key(kControlL, false);
    EXPECT_EQ(recorder->log.indexOf("start1"), recorder->log.indexOf("finish1") - 1);
    EXPECT_GE(recorder->moves[1], 1);
    const auto position = hub->take_position(1);
    ASSERT_TRUE(position.has_value() || recorder->moves[1] >= 1);

    driver.key(kControlL, true);
    driver.button(1, true);
    driver.move_to(220, 160);
    driver.sync();
    ASSERT_TRUE(wait_for([this] { return recorder->has("start2"); }));
    driver.tap(kEscape);
    driver.button(1, false);
    driver.key(kControlL, false);
    driver.tap('a');
    driver.sync();
    ASSERT_TRUE(wait_for([this] { return recorder->has("cancel2"); }));
    EXPECT_FALSE(hub->accepts(2));
    ASSERT_TRUE(wait_for([&probe] {
        probe.drain();
        return probe.key_presses.size() >= 3;  // ctrl twice, a
    }));
    EXPECT_EQ(probe.key_presses.size(), 3u) << "Escape reached another program";
    EXPECT_TRUE(probe.button_presses.empty()) << "the gesture's press reached another program";
}

TEST_F(InputHubDesktop, SideButtonsReportAndSwallowListedOnes)
{
    test::ProbeWindow probe(0, 0, 800, 600);
    driver.move_to(300, 300);
    hub->configure_side_buttons(true, {"x1"}, false);
    wait_hooks();
    driver.button(8, true);
    driver.button(8, false);
    driver.button(9, true);
    driver.button(9, false);
    driver.sync();
    ASSERT_TRUE(wait_for([this] { return recorder->has("side x1") && recorder->has("side x2"); }));
    ASSERT_TRUE(wait_for([&probe] {
        probe.drain();
        return !probe.button_presses.empty();
    }));
    EXPECT_EQ(probe.button_presses, (std::vector<std::uint8_t>{9}));
}

TEST_F(InputHubDesktop, KeyWatcherSeesPressAndReleaseAndHooksGoAway)
{
    hub->watch_keys("w", {0x41});
    wait_hooks();
    driver.tap('a');
    driver.sync();
    ASSERT_TRUE(wait_for([this] { return recorder->has("key w 41 up"); }));
    EXPECT_EQ(recorder->log.filter("key w").size(), 2);
    hub->unwatch_keys("w");
    EXPECT_TRUE(wait_for([this] { return !hub->hooks_installed(); }));
}

}  // namespace
}  // namespace velqa
