// The input hub and its hook thread over the scripted hooks: hooks come and go with the
// registrations, input is swallowed as the engine decides, failures arrive as signals, one hub
// per process, and stop delivers what was queued.

#include "input/hub/input_hub.h"
#include "platform/base/thread_names.h"
#include "platform/fake/fake_input_hooks.h"
#include "tests/support/x11_driver.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

namespace velqa {
namespace {

using platform::FakeInputHooks;
using test::wait_until;

// The hub owns the fake hooks, and the fixture shares their state with them, so a test can feed
// input and read what was installed or swallowed without reaching into the hub.
struct HubFixture {
    HubFixture() : shared(std::make_shared<FakeInputHooks::Shared>())
    {
        hub = std::make_unique<InputHub>(std::make_unique<FakeInputHooks>(shared));
        // The context object makes these slots run on the test's thread. It is declared after the
        // hub and so destroyed before it: signals sent while the hub shuts down find no receiver.
        QObject::connect(hub.get(), &InputHub::hotkey, &context, [this](const QString& id) { log << "hotkey " + id; });
        QObject::connect(hub.get(), &InputHub::failure, &context, [this](const QString& m) { log << "failure " + m; });
        QObject::connect(hub.get(), &InputHub::gesture, &context,
                         [this](const QString& phase, int id, int, int) { log << phase + QString::number(id); });
        QObject::connect(hub.get(), &InputHub::captured, &context, [this](const QStringList& mods, int vk) {
            log << QStringLiteral("captured [%1] %2").arg(mods.join(",")).arg(vk, 0, 16);
        });
    }
    // Waits for the input hooks to be in (true) or out (false), since the hub changes them on its
    // hook thread. The foreground hook is not covered.
    bool hooks(bool input)
    {
        return FakeInputHooks::wait_until(*shared,
                                          [input](FakeInputHooks::Shared& s) { return s.input_hooks == input; });
    }
    std::shared_ptr<FakeInputHooks::Shared> shared;
    std::unique_ptr<InputHub> hub;
    QObject context;
    QStringList log;
};

TEST(InputHub, HooksFollowRegistrations)
{
    HubFixture f;
    EXPECT_FALSE(f.hub->hooks_installed());
    f.hub->watch_foreground("clipboard");
    ASSERT_TRUE(FakeInputHooks::wait_until(*f.shared, [](auto& s) { return s.foreground_hook; }));
    // The two kinds of hook are independent: watching the foreground must not bring in the hooks
    // that see all keys and mouse input.
    EXPECT_FALSE(f.shared->input_hooks);
    ASSERT_TRUE(f.hub->bind_hotkey("hotkey-1", {"ctrl+shift"}, 0x43));
    ASSERT_TRUE(f.hooks(true));
    // The swallow list can reach the hooks after they are installed, so it is awaited on its own.
    // Ctrl and Shift arrive as one mask, 1 | 2, beside the key 0x43.
    ASSERT_TRUE(FakeInputHooks::wait_until(*f.shared, [](auto& s) { return !s.swallow.keys.empty(); }));
    EXPECT_EQ(f.shared->swallow.keys, (std::vector<platform::HookSwallow::Key>{{1 | 2, 0x43, false}}));
    // The hotkey was the only registration that needed input hooks, so they go; the foreground
    // hook has its own registration and is released by the call after.
    f.hub->unbind_hotkey("hotkey-1");
    ASSERT_TRUE(f.hooks(false));
    f.hub->unwatch_foreground("clipboard");
    EXPECT_TRUE(FakeInputHooks::wait_until(*f.shared, [](auto& s) { return !s.foreground_hook; }));
}

TEST(InputHub, HookHotkeyIsSwallowedAndSignalled)
{
    HubFixture f;
    // Modifiers may also come as separate strings with blanks around them; the result is the same
    // chord as "ctrl+shift".
    ASSERT_TRUE(f.hub->bind_hotkey("hotkey-1", {" ctrl ", "shift"}, 0x43));
    ASSERT_TRUE(f.hooks(true));
    // The modifiers always pass through. The 0x43 pressed under both of them is swallowed together
    // with its release, and the last 0x43, pressed after both modifiers are up, passes, which
    // gives the list expected below.
    for (auto [vk, pressed] : std::initializer_list<std::pair<unsigned, bool>>{
             {0xA2, true}, {0xA0, true}, {0x43, true}, {0x43, false}, {0xA0, false}, {0xA2, false}, {0x43, true}})
        FakeInputHooks::feed_key(*f.shared, vk, pressed);
    ASSERT_TRUE(FakeInputHooks::wait_delivered(*f.shared, 7));
    EXPECT_EQ(f.shared->swallowed, (std::vector<bool>{false, false, true, true, false, false, false}));
    // The swallow decision is made while the key is delivered, but the signal is queued to this
    // thread and comes later.
    ASSERT_TRUE(wait_until([&f] { return f.log.contains("hotkey hotkey-1"); }));
    EXPECT_EQ(f.log.count("hotkey hotkey-1"), 1);
}

TEST(InputHub, SignalsLeaveFromTheNamedEventThread)
{
    HubFixture f;
    // The slot below writes the name on the hub's thread while the test reads it, so both sides
    // take this lock.
    std::mutex lock;
    QString sender_thread;
    // A direct connection runs the slot on the thread that emits. With the default type the
    // context object would bring it to the test's thread, and the name read would be that one's.
    QObject::connect(
        f.hub.get(), &InputHub::hotkey, &f.context,
        [&](const QString&) {
            std::lock_guard hold(lock);
            sender_thread = platform::current_thread_name();
        },
        Qt::DirectConnection);
    ASSERT_TRUE(f.hub->bind_hotkey("hotkey-1", {"ctrl"}, 0x43));
    ASSERT_TRUE(f.hooks(true));
    for (auto [vk, pressed] : std::initializer_list<std::pair<unsigned, bool>>{{0xA2, true}, {0x43, true}})
        FakeInputHooks::feed_key(*f.shared, vk, pressed);
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard hold(lock);
        return !sender_thread.isEmpty();
    }));
    std::lock_guard hold(lock);
    // The name has 15 characters, the most Linux keeps for a thread, so a longer one could not be
    // read back whole.
    EXPECT_EQ(sender_thread, "velqa-input-evt");
}

TEST(InputHub, KeyCaptureReportsPrintWithoutModifiers)
{
    HubFixture f;
    f.hub->configure_key_capture(true);
    ASSERT_TRUE(f.hooks(true));
    FakeInputHooks::feed_key(*f.shared, 0x2C, true);
    FakeInputHooks::feed_key(*f.shared, 0x2C, false);
    // The empty brackets are the list of held modifiers: the key is reported although none is
    // down.
    ASSERT_TRUE(wait_until([&f] { return f.log.contains("captured [] 2c"); }));
}

TEST(InputHub, RejectsNamesOutsideTheVocabulary)
{
    HubFixture f;
    // Names are matched by case: "Ctrl" is unknown where "ctrl" is accepted. Hotkeys and side
    // buttons report a bad name by throwing, while gestures and mouse captures return false.
    try {
        f.hub->bind_hotkey("h", {"Ctrl"}, 0x41);
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "unknown modifier in Ctrl");
    }
    try {
        // One wrong name refuses the whole call, and the message lists all the names given, the
        // valid x1 too.
        f.hub->configure_side_buttons(true, {"x1", "left"}, false);
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "not a side button: x1, left");
    }
    EXPECT_FALSE(f.hub->configure_gestures({{{"ctrl"}, "wheel"}}, true));
    EXPECT_FALSE(f.hub->capture_mouse("scroll", InputHubMouseCapture{{0, 0, 10, 10}, {}, {{{"hyper"}, "left"}}}));
    // No value means that the capture is to be removed. This succeeds even though the call before
    // was refused and nothing stands under that name.
    EXPECT_TRUE(f.hub->capture_mouse("scroll", std::nullopt));
}

TEST(InputHub, InstallFailureIsSignalledOnceWithoutRetryLoop)
{
    HubFixture f;
    // Set before the first registration, because it is the registration that makes the hub try to
    // install.
    f.shared->input_hook_error = "XISelectEvents failed (error 2)";
    f.hub->watch_keys("w", {0x41});
    ASSERT_TRUE(wait_until([&f] { return f.log.contains("failure XISelectEvents failed (error 2)"); }));
    // A later registration wakes the hook thread, where a retry loop would try again; the
    // foreground report it then delivers comes after any failure that retry would signal.
    QObject::connect(f.hub.get(), &InputHub::foreground, &f.context,
                     [&f](quintptr window) { f.log << "foreground " + QString::number(window); });
    f.hub->watch_foreground("barrier");
    ASSERT_TRUE(FakeInputHooks::wait_until(*f.shared, [](auto& s) { return s.foreground_hook; }));
    FakeInputHooks::feed_foreground(*f.shared, 42);
    ASSERT_TRUE(wait_until([&f] { return f.log.contains("foreground 42"); }));
    EXPECT_EQ(f.log.filter("failure").size(), 1);
    // The foreground hook installed above does not count here: the hub still has no input hooks
    // after the failed attempt.
    EXPECT_FALSE(f.hub->hooks_installed());
}

TEST(InputHub, OnePerProcessAndStopDeliversQueuedCancel)
{
    // Held by a pointer so that the first hub can be destroyed within the test, before another one
    // is made.
    auto f = std::make_unique<HubFixture>();
    try {
        InputHub second(std::make_unique<FakeInputHooks>(std::make_shared<FakeInputHooks::Shared>()));
        ADD_FAILURE() << "a second hub started";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "only one input hub may exist per process");
    }
    ASSERT_TRUE(f->hub->configure_gestures({{{"ctrl"}, "left"}}, true));
    ASSERT_TRUE(f->hooks(true));
    // Ctrl is down when the button is pressed, so gesture 1 starts. No release is fed, which
    // leaves the drag open for stop to end.
    FakeInputHooks::feed_key(*f->shared, 0xA2, true);
    FakeInputHooks::feed_mouse(*f->shared, {platform::HookMouseKind::press, 0, 0, false, 5, 5, 1});
    ASSERT_TRUE(FakeInputHooks::wait_delivered(*f->shared, 2));
    EXPECT_TRUE(f->hub->dragging());
    f->hub->stop();
    wait_until([&f] { return f->log.contains("cancel1"); });
    // The whole log is compared: the start queued before the stop comes first, then the cancel,
    // and no finish.
    EXPECT_EQ(f->log, (QStringList{"start1", "cancel1"}));
    f.reset();
    HubFixture again; // the guard is released by the stop
    EXPECT_FALSE(again.hub->dragging());
}

} // namespace
} // namespace velqa
