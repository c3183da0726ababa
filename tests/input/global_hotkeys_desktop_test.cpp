// Global hotkeys through the X11 hotkey service on the test desktop, driven by XTest.

#include "input/hub/input_hub.h"
#include "input/shortcut_manager.h"
#include "platform/global_hotkeys.h"
#include "tests/input/fake_shortcuts.h"
#include "tests/support/x11_driver.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace velqa {
namespace {

using test::wait_until;

constexpr std::uint32_t kControlLGlobalHotkeys = 0xffe3;
constexpr std::uint32_t kShiftLGlobalHotkeys = 0xffe1;

class GlobalHotkeysDesktop : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.ok());
        manager = std::make_unique<ShortcutManager>(platform::make_global_hotkeys(), test::no_input_hub());
    }
    void press_chord(std::uint32_t key) { driver.chord({kControlLGlobalHotkeys, kShiftLGlobalHotkeys}, key); }
    test::X11Driver driver;
    std::unique_ptr<ShortcutManager> manager;
};

TEST_F(GlobalHotkeysDesktop, ChordRunsItsCallbackOnceAlsoWithNumLock)
{
    int runs = 0;
    int barrier = 0;
    ASSERT_TRUE(manager->register_hotkey("ctrl+shift+c", [&runs] { ++runs; }));
    ASSERT_TRUE(manager->register_hotkey("ctrl+shift+v", [&barrier] { ++barrier; }));
    press_chord('c');
    ASSERT_TRUE(wait_until([&runs] { return runs >= 1; }));
    driver.set_num_lock(true);
    press_chord('c');
    ASSERT_TRUE(wait_until([&runs] { return runs >= 2; }));
    driver.set_num_lock(false);
    // Another chord runs nothing: had it been taken, its press would arrive before the barrier's.
    press_chord('x');
    press_chord('v');
    ASSERT_TRUE(wait_until([&barrier] { return barrier == 1; }));
    EXPECT_EQ(runs, 2);
}

TEST_F(GlobalHotkeysDesktop, ChordGrabbedByAnotherClientIsHeld)
{
    ASSERT_TRUE(driver.grab_key('k', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    driver.sync();
    EXPECT_FALSE(ShortcutManager(platform::make_global_hotkeys(), test::no_input_hub(), false)
                     .is_hotkey_available_here("ctrl+shift+k"));
    EXPECT_FALSE(manager->register_hotkey("ctrl+shift+k", [] {}));
    EXPECT_TRUE(manager->is_hotkey_available_here("ctrl+shift+j"));
}

TEST(SideButtonHotkeysDesktop, BackAndForwardRunTheirCallbacks)
{
    test::X11Driver driver;
    ASSERT_TRUE(driver.ok());
    {
        ShortcutManager manager(platform::make_global_hotkeys(),
                                InputHubAccess{&InputHub::instance, &InputHub::existing}, false);
        int back = 0;
        int forward = 0;
        ASSERT_TRUE(manager.register_hotkey("mouseback", [&back] { ++back; }));
        ASSERT_TRUE(manager.register_hotkey("mouseforward", [&forward] { ++forward; }));
        ASSERT_TRUE(wait_until([] { return InputHub::existing() && InputHub::existing()->hooks_installed(); }));
        for (int button : {8, 9, 8}) {
            driver.button(button, true);
            driver.button(button, false);
        }
        driver.sync();
        ASSERT_TRUE(wait_until([&] { return back == 2 && forward == 1; }));
        // While paused a press runs nothing. The hub reports every button to a watcher on the
        // same event thread, so the release reaching the watcher comes after anything the press
        // could have triggered. The watcher is set up first: it keeps the hooks installed while
        // the pause turns the side buttons off, so no press falls between two installations.
        InputHub* hub = InputHub::existing();
        ASSERT_NE(hub, nullptr);
        bool released = false;
        QObject receiver;
        QObject::connect(hub, &InputHub::mouse_button, &receiver,
                         [&released](const QString& watcher, const QString& button, bool pressed) {
                             released = released || (watcher == "barrier" && button == "x1" && !pressed);
                         });
        hub->watch_mouse(QStringLiteral("barrier"));
        manager.set_user_paused(true);
        ASSERT_TRUE(wait_until([hub] { return hub->hooks_installed(); }));
        driver.button(8, true);
        driver.button(8, false);
        driver.sync();
        ASSERT_TRUE(wait_until([&released] { return released; }));
        hub->unwatch_mouse(QStringLiteral("barrier"));
        EXPECT_EQ(back, 2);
        manager.unregister_all();
    }
    InputHub::shutdown();
}

} // namespace
} // namespace velqa
