// Binding the global-hotkey functions from their slots, the failure dialog's text, and the
// once-only settling of the hotkey defaults of an older installation.
#include "app/hotkey_wiring.h"

#include "input/shortcut_manager.h"
#include "platform/fake/fake_global_hotkeys.h"
#include "settings/tool_settings_manager.h"
#include "tests/input/fake_shortcuts.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

#include <map>

namespace velqa {
namespace {

// The modifier half of the pairs in held_by_others: {MOD_CONTROL, '3'} stands for ctrl+3.
constexpr unsigned MOD_CONTROL = 2;

using Shortcuts = test::FakeShortcuts;

TEST(HotkeyWiring, RegistersEverySlotAndCollectsFailuresInOrder)
{
    Shortcuts s;
    // Keys have to be taken before binding, as registration is tried inside bind_global_hotkeys.
    s.fake->held_by_others.insert({MOD_CONTROL, '3'});
    s.fake->held_by_others.insert({MOD_CONTROL, '1'});
    const std::map<QString, QStringList> stored = {
        {"screenshot", {"ctrl+1", "", "", ""}},
        {"clipboard", {"ctrl+7", "", "ctrl+3", ""}},
        {"translation", {"", "", "", ""}},
    };
    int fired = 0;
    // The order here differs from that of the map above, which sorts clipboard before screenshot.
    // Screenshot coming first in the expected failures therefore shows that they follow the
    // bindings.
    const std::vector<GlobalHotkeyBinding> bindings = {
        {"screenshot", "Screenshot", [&] { ++fired; }},
        {"translation", "Translation", [&] { ++fired; }},
        {"clipboard", "Clipboard", [&] { ++fired; }},
    };
    const GlobalHotkeyResult result =
        bind_global_hotkeys(*s.manager, bindings, [&](const QString& function) { return stored.at(function); });
    // A failure in the first slot carries the bare label, a later one its slot number counted from
    // 1: ctrl+3 sits at index 2, so it reads "Clipboard (3)".
    const std::vector<HotkeyFailure> expected = {{"Screenshot", "ctrl+1"}, {"Clipboard (3)", "ctrl+3"}};
    EXPECT_EQ(result.failures, expected);
    EXPECT_EQ(s.fake->registered.size(), 1u) << "only ctrl+7 is free";
    EXPECT_TRUE(s.manager->has_hotkeys());
    // What the tray shows: the registered texts only, in their slots.
    const std::map<QString, QStringList> registered = {
        {"screenshot", {"", "", "", ""}}, {"translation", {"", "", "", ""}}, {"clipboard", {"ctrl+7", "", "", ""}}};
    EXPECT_EQ(result.registered, registered);
}

TEST(HotkeyWiring, FunctionWithoutActionTakesNoKeys)
{
    Shortcuts s;
    // The empty braces make an empty std::function. Its slot still offers ctrl+1 below, so the
    // empty registration shows that the missing action, not a missing key, kept it out.
    const std::vector<GlobalHotkeyBinding> bindings = {{"screenshot", "Screenshot", {}},
                                                       {"clipboard", "Clipboard", [] {}}};
    const GlobalHotkeyResult result = bind_global_hotkeys(*s.manager, bindings, [](const QString& function) {
        return function == "screenshot" ? QStringList{"ctrl+1", "", "", ""} : QStringList{"", "", "", ""};
    });
    EXPECT_TRUE(result.failures.empty()) << "not registering is no failure";
    EXPECT_TRUE(s.fake->registered.empty()) << "ctrl+1 stays free for other programs";
    EXPECT_FALSE(s.manager->has_hotkeys());
    // Unlike translation in the test above, which has an action but no keys and so gets an entry
    // of four empty texts.
    EXPECT_EQ(result.registered.count("screenshot"), 0u) << "nothing to show in the tray";
}

TEST(HotkeyWiring, FailureMessageListsEveryBindingBetweenTheTwoSentences)
{
    const QString text = hotkey_failure_message({{"Screenshot", "ctrl+1"}, {"Clipboard (3)", "ctrl+3"}});
    EXPECT_EQ(text,
              QStringLiteral("The following hotkeys failed to register:\n\n"
                             "• Screenshot: ctrl+1\n• Clipboard (3): ctrl+3\n\n"
                             "The hotkey may be occupied by other programs. Please try a different combination."));
}

// Runs the settings manager over an ini file in a temporary directory. Members are destroyed in
// reverse order, so the manager goes before the store it points to, and the store before the
// directory holding its file.
class HotkeyDefaults : public ::testing::Test {
  protected:
    void SetUp() override { store = std::make_unique<QSettings>(dir.filePath("settings.ini"), QSettings::IniFormat); }
    ToolSettingsManager& manager()
    {
        // Built on first use, so a test can fill the store before the manager sees it.
        if (!settings)
            settings = std::make_unique<ToolSettingsManager>(store.get(), nullptr);
        return *settings;
    }
    QTemporaryDir dir;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<ToolSettingsManager> settings;
};

TEST_F(HotkeyDefaults, NewInstallationOnlyRecordsTheVersion)
{
    manager().upgrade_hotkey_defaults();
    EXPECT_EQ(store->value("app/hotkey_defaults_version").toInt(), 2);
    // The defaults are not written out, so a new installation goes on reading them from the code.
    EXPECT_FALSE(store->contains("clipboard/hotkey"));
    EXPECT_FALSE(store->contains("app/translation_hotkey"));
}

TEST_F(HotkeyDefaults, OlderInstallationKeepsItsBindingsAndNeverOverwrites)
{
    // These two values stand for an installation that has run before and has one binding of its
    // own.
    store->setValue("app/has_run_before", true);
    store->setValue("app/translation_hotkey", "alt+t");
    manager().upgrade_hotkey_defaults();
    // The upgrade writes ctrl+2 here, while the last test reads ctrl+3 for the same slot with
    // nothing stored: an older installation is pinned to a different key than a new one gets.
    EXPECT_EQ(store->value("clipboard/hotkey").toString(), "ctrl+2");
    EXPECT_EQ(store->value("clipboard/pin_hotkey").toString(), "");
    // A missing key also reads as an empty string, so only contains() shows that the empty binding
    // was really stored.
    EXPECT_TRUE(store->contains("clipboard/pin_hotkey"));
    EXPECT_EQ(store->value("app/screen_annotation_hotkey").toString(), "");
    EXPECT_EQ(store->value("app/translation_hotkey").toString(), "alt+t");
    EXPECT_EQ(store->value("app/hotkey_defaults_version").toInt(), 2);
}

TEST_F(HotkeyDefaults, SettledVersionIsLeftAlone)
{
    // With version 2 already stored the upgrade adds no bindings, even though app/hotkey is set.
    store->setValue("app/hotkey_defaults_version", 2);
    store->setValue("app/hotkey", "ctrl+9");
    manager().upgrade_hotkey_defaults();
    EXPECT_FALSE(store->contains("clipboard/hotkey"));
    manager().mark_has_run_before();
    EXPECT_TRUE(store->value("app/has_run_before").toBool());
}

TEST_F(HotkeyDefaults, SlotsReadTheStoredBindingsWithTheirDefaults)
{
    // The suffix _2 names the second slot, index 1; the first slot has nothing stored and falls
    // back to ctrl+3.
    store->setValue("clipboard/hotkey_2", "alt+v");
    const QStringList clipboard = manager().global_hotkeys("clipboard");
    ASSERT_EQ(clipboard.size(), 4);
    EXPECT_EQ(clipboard.mid(0, 2), (QStringList{"ctrl+3", "alt+v"}));
    // An unknown function name throws instead of returning empty slots.
    EXPECT_THROW(manager().global_hotkeys("unknown"), std::invalid_argument);
}

} // namespace
} // namespace velqa
