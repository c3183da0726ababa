// The shortcut manager's registry over the hotkey-service double: registration results, pause,
// the availability probe, identities, triggering and the handler dispatch order.

#include "input/hub/input_hub.h"
#include "input/shortcut_handler.h"
#include "input/shortcut_manager.h"
#include "platform/fake/fake_global_hotkeys.h"
#include "platform/fake/fake_input_hooks.h"
#include "platform/fake/fake_integration.h"
#include "tests/input/fake_shortcuts.h"
#include "tests/support/x11_driver.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <stdexcept>

namespace velqa {
namespace {

using Fixture = test::FakeShortcuts;

TEST(ShortcutManager, RegistrationResults)
{
    Fixture f;
    f.fake->held_by_others.insert({0x2, 0x32}); // ctrl+2
    struct Row {
        const char* text;
        bool expected;
    };
    const Row rows[] = {{"ctrl+1", true}, {"CTRL + 1", false}, {"win+l", false},  {"ctrl+alt+del", false},
                        {"a", false},     {"", false},         {"ctrl+2", false}, {"win+shift+s", true}};
    int runs = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(f.manager->register_hotkey(row.text, [&runs] { ++runs; }), row.expected);
    }
    EXPECT_EQ(f.fake->registered.size(), 2u);
    EXPECT_TRUE(f.manager->trigger_hotkey(1));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(f.manager->trigger_hotkey(99));
}

TEST(ShortcutManager, PauseReleasesAndResumeRegisters)
{
    Fixture f;
    int changes = 0;
    QObject::connect(f.manager.get(), &ShortcutManager::global_hotkeys_paused_changed, [&changes](bool) { ++changes; });
    f.manager->set_user_paused(true);
    f.manager->set_user_paused(true);
    EXPECT_EQ(changes, 1);
    int runs = 0;
    EXPECT_TRUE(f.manager->register_hotkey("ctrl+shift+c", [&runs] { ++runs; }));
    EXPECT_TRUE(f.fake->registered.empty());
    EXPECT_TRUE(f.manager->trigger_hotkey(1)); // consumed, not run
    EXPECT_EQ(runs, 0);
    f.manager->set_game_paused(true);
    f.manager->set_user_paused(false);
    EXPECT_EQ(changes, 1); // still paused by the game
    f.manager->set_game_paused(false);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(f.fake->registered.size(), 1u);
}

// Before the resident manager exists (a settings page opened early), the process integration's
// hotkey service answers the probe itself, and is left as it was.
TEST(ShortcutManager, WithoutTheManagerTheIntegrationsServiceAnswers)
{
    platform::FakeIntegration platform;
    platform.hotkeys->held_by_others.insert({0x2, 0x32}); // ctrl+2
    EXPECT_FALSE(ShortcutManager::is_hotkey_available("ctrl+2"));
    EXPECT_TRUE(ShortcutManager::is_hotkey_available("ctrl+3"));
    EXPECT_FALSE(ShortcutManager::is_hotkey_available("ctrl+"));
    EXPECT_EQ(platform.hotkeys->register_calls, 2);
    EXPECT_TRUE(platform.hotkeys->registered.empty());
}

TEST(ShortcutManager, ProbeNeverTouchesLiveRegistrationsAndIdsRestart)
{
    Fixture f;
    ASSERT_TRUE(f.manager->register_hotkey("ctrl+shift+c", [] {}));
    EXPECT_TRUE(f.manager->is_hotkey_available_here("ctrl+shift+c")); // ours: no probe
    EXPECT_TRUE(f.manager->is_hotkey_available_here("alt+f1"));
    EXPECT_TRUE(f.manager->is_hotkey_available_here("mouseforward"));
    EXPECT_FALSE(f.manager->is_hotkey_available_here("ctrl+"));
    EXPECT_EQ(f.fake->registered.count(1), 1u);
    EXPECT_EQ(f.fake->registered.count(ShortcutManager::kProbeHotkeyId), 0u);
    f.manager->unregister_all();
    EXPECT_TRUE(f.fake->registered.empty());
    ASSERT_TRUE(f.manager->register_hotkey("ctrl+shift+d", [] {}));
    EXPECT_EQ(f.fake->registered.count(1), 1u);                     // ids begin at 1 again
    EXPECT_TRUE(f.manager->register_hotkey("ctrl+shift+c", [] {})); // its chord was released
}

TEST(ShortcutManager, HotkeyIdentity)
{
    struct Row {
        const char* text;
        std::optional<QString> identity;
    };
    const Row rows[] = {{"ctrl+shift+c", QString("keyboard:16390:67")},
                        {"shift+ctrl+c", QString("keyboard:16390:67")},
                        {" MouseBack ", QString("mouse:mouseback")},
                        {"ctrl+", std::nullopt},
                        {"", std::nullopt},
                        {"ctrl+numpad1", QString("invalid:ctrl+numpad1")}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(hotkey_identity(row.text), row.identity);
    }
}

class RecordingHandler : public ShortcutHandler {
  public:
    RecordingHandler(QString name, QWidget* window, bool accept)
        : name_(std::move(name)), window_(window), accept_(accept)
    {
    }
    bool owns_widget(QWidget* w) override { return w == window_; }
    bool is_active() override { return active; }
    bool handle_key(QInputEvent*) override { return false; }
    bool handle_hotkey(int id, const std::function<void()>&) override
    {
        calls.push_back(id);
        if (throws)
            throw std::runtime_error("handler failed");
        return accept_;
    }
    bool handle_mouse_hotkey(const QString& token, const std::function<void()>&) override
    {
        tokens.push_back(token);
        return accept_;
    }
    QString name() override { return name_; }
    bool active = true;
    bool throws = false;
    std::vector<int> calls;
    QStringList tokens;

  private:
    QString name_;
    QWidget* window_;
    bool accept_;
};

TEST(ShortcutManager, HandlersInRegistrationOrderFirstAcceptingWins)
{
    Fixture f;
    QWidget* window = reinterpret_cast<QWidget*>(0x1000); // only compared, never used
    f.manager->candidate_windows_source = [window] { return QList<QWidget*>{window}; };
    RecordingHandler inactive("Inactive", window, true);
    inactive.active = false;
    RecordingHandler failing("Failing", window, true);
    failing.throws = true;
    RecordingHandler first("First", window, true);
    RecordingHandler second("Second", window, true);
    for (ShortcutHandler* h : std::initializer_list<ShortcutHandler*>{&inactive, &failing, &first, &second, &first})
        f.manager->register_handler(h);
    int runs = 0;
    ASSERT_TRUE(f.manager->register_hotkey("ctrl+shift+c", [&runs] { ++runs; }));
    EXPECT_TRUE(f.manager->trigger_hotkey(1));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(inactive.calls.empty());
    EXPECT_EQ(failing.calls, std::vector<int>{1});
    EXPECT_EQ(first.calls, std::vector<int>{1});
    EXPECT_TRUE(second.calls.empty());
    for (ShortcutHandler* h : std::initializer_list<ShortcutHandler*>{&inactive, &failing, &first, &second})
        f.manager->unregister_handler(h);
    EXPECT_TRUE(f.manager->trigger_hotkey(1));
    EXPECT_EQ(runs, 1);
}

TEST(ShortcutManager, SideButtonTokensOncePerProcess)
{
    Fixture f;
    EXPECT_TRUE(f.manager->register_hotkey("mouseback", [] {}));
    EXPECT_FALSE(f.manager->register_hotkey("MouseBack", [] {}));
    EXPECT_TRUE(f.manager->has_hotkeys());
    f.manager->unregister_all();
    EXPECT_FALSE(f.manager->has_hotkeys());
    EXPECT_TRUE(f.manager->register_hotkey("mouseback", [] {}));
}

// The manager over a hub whose hooks are scripted.
struct HubbedFixture {
    HubbedFixture() : shared(std::make_shared<platform::FakeInputHooks::Shared>())
    {
        auto owned = std::make_unique<platform::FakeGlobalHotkeys>();
        fake = owned.get();
        InputHubAccess access{[this] {
                                  if (!hub)
                                      hub = std::make_unique<InputHub>(
                                          std::make_unique<platform::FakeInputHooks>(shared));
                                  return hub.get();
                              },
                              [this] { return hub.get(); }};
        manager = std::make_unique<ShortcutManager>(std::move(owned), access, false);
    }
    ~HubbedFixture()
    {
        manager.reset();
        hub.reset();
    }
    template <typename Pred> bool wait_hooks(Pred pred) { return platform::FakeInputHooks::wait_until(*shared, pred); }
    std::shared_ptr<platform::FakeInputHooks::Shared> shared;
    std::unique_ptr<InputHub> hub;
    platform::FakeGlobalHotkeys* fake = nullptr;
    std::unique_ptr<ShortcutManager> manager;
};

TEST(ShortcutManagerTakeOver, HeldChordIsTakenOverWhereTheHookCan)
{
    HubbedFixture f;
    f.fake->take_over = true;
    f.fake->held_by_others.insert({0x2 | 0x4, 0x43});
    int runs = 0;
    ASSERT_TRUE(f.manager->register_hotkey("ctrl+shift+c", [&runs] { ++runs; }));
    ASSERT_TRUE(f.hub);
    ASSERT_TRUE(f.wait_hooks([](auto& s) { return s.input_hooks && !s.swallow.keys.empty(); }));
    using platform::FakeInputHooks;
    for (auto [vk, pressed] : std::initializer_list<std::pair<unsigned, bool>>{
             {0xA2, true}, {0xA0, true}, {0x43, true}, {0x43, false}, {0xA0, false}, {0xA2, false}})
        FakeInputHooks::feed_key(*f.shared, vk, pressed);
    ASSERT_TRUE(test::wait_until([&runs] { return runs == 1; }));
    f.manager->unregister_all();
    EXPECT_TRUE(f.wait_hooks([](auto& s) { return !s.input_hooks; }));
}

TEST(ShortcutManagerTakeOver, HeldChordIsReportedWhereTheHookCannot)
{
    HubbedFixture f;
    f.fake->take_over = false;
    f.fake->held_by_others.insert({0x2 | 0x4, 0x43});
    EXPECT_FALSE(f.manager->register_hotkey("ctrl+shift+c", [] {}));
    EXPECT_FALSE(f.hub) << "no hub is created merely to hold nothing";
}

class CaptureHandler : public ShortcutHandler {
  public:
    bool owns_widget(QWidget*) override { return false; }
    bool is_active() override { return true; }
    bool handle_key(QInputEvent*) override { return false; }
    bool handle_captured_key(const QString& text) override
    {
        captured << text;
        return true;
    }
    QString name() override { return "HotkeyEditCapture"; }
    QStringList captured;
};

TEST(ShortcutManagerCapture, CountedRequestsAndCapturedChords)
{
    HubbedFixture f;
    CaptureHandler handler;
    f.manager->register_handler(&handler);
    f.manager->set_user_paused(true); // capture does not depend on the pause
    f.manager->begin_key_capture();
    f.manager->begin_key_capture();
    f.manager->end_key_capture();
    ASSERT_TRUE(f.wait_hooks([](auto& s) { return s.input_hooks && !s.swallow.keys.empty(); }));
    using platform::FakeInputHooks;
    FakeInputHooks::feed_key(*f.shared, 0x5B, true);
    FakeInputHooks::feed_key(*f.shared, 0x56, true);
    FakeInputHooks::feed_key(*f.shared, 0x56, false);
    FakeInputHooks::feed_key(*f.shared, 0x5B, false);
    ASSERT_TRUE(test::wait_until([&handler] { return !handler.captured.isEmpty(); }));
    EXPECT_EQ(handler.captured, QStringList{"win+v"});
    f.manager->end_key_capture();
    f.manager->end_key_capture(); // unbalanced: ignored
    EXPECT_TRUE(f.wait_hooks([](auto& s) { return !s.input_hooks; }));
    f.manager->unregister_handler(&handler);
}

TEST(ShortcutManagerCapture, SideButtonsFollowRegistrationCaptureAndPause)
{
    HubbedFixture f;
    ASSERT_TRUE(f.manager->register_hotkey("mouseforward", [] {}));
    using Button = platform::HookSwallow::Button;
    const std::vector<Button> forward_only{{0, 4, true}};
    ASSERT_TRUE(f.wait_hooks([&](auto& s) { return s.input_hooks && s.swallow.buttons == forward_only; }));
    f.manager->begin_side_button_capture();
    ASSERT_TRUE(f.wait_hooks([](auto& s) { return s.swallow.buttons.size() == 2; }));
    f.manager->end_side_button_capture();
    EXPECT_TRUE(f.wait_hooks([&](auto& s) { return s.swallow.buttons == forward_only; }));
    f.manager->set_game_paused(true);
    EXPECT_TRUE(f.wait_hooks([](auto& s) { return !s.input_hooks; }));
}

} // namespace
} // namespace velqa
