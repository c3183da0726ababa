// The global hotkey slots with the Win+V rule, the hotkey-defaults upgrade and the first-start
// decisions, and the mouse bindings with the quick-capture gesture parser.
#include "accessors_fixture.h"

#include "settings/hotkey_slots.h"
#include "settings/mouse_bindings.h"

#include <stdexcept>

namespace velqa::test {
namespace {

using HotkeySlotsTest = AccessorsTest;

// Returns the message of a standard exception, or an empty string when nothing was thrown, so
// tests can compare the exact text. Other exception types pass through.
QString thrown_message(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// A match needs exactly two parts, the Windows key and v. Case and spaces are ignored, and meta
// and super count as win. An extra modifier, an extra key or an empty part, as in "win++v", rules
// it out.
TEST(HotkeySlots, WinVRecognitionAndSuffixes)
{
    const std::pair<QString, bool> cases[] = {
        {"win+v", true},       {"WIN + V", true},      {"meta+v", true},   {"super+V", true},
        {"ctrl+win+v", false}, {"v", false},           {"win+v+x", false}, {"win++v", false},
        {"", false},           {"win+shift+v", false}, {"win+c", false},   {"alt+win+v", false},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(is_win_v_binding(text), expected);
    }
    // Slots are counted from 0 but named from 1, and the first has no suffix. Index 3 gives "_4",
    // and index 2 is the slot stored as "hotkey_3".
    EXPECT_EQ(hotkey_slot_suffix(0), "");
    EXPECT_EQ(hotkey_slot_suffix(3), "_4");
}

// Slot three falls back to Win+V when nothing is stored for it. The list drops that default when
// taking over is switched off or another slot already uses the combination.
TEST_F(HotkeySlotsTest, ClipboardSlotThreeTakesWinVOnlyWhileNothingClaimsIt)
{
    EXPECT_EQ(manager.global_hotkeys("clipboard").at(2), "win+v");
    plant("app/clipboard_take_over_win_v", false);
    EXPECT_EQ(manager.global_hotkeys("clipboard").at(2), "");
    // The single accessor still returns the default here; the rule is applied only when the whole
    // list is read.
    EXPECT_EQ(manager.clipboard_hotkey_3(), "win+v");
    plant("app/clipboard_take_over_win_v", true);

    // A claim from another function is recognised in spite of its spaces and capitals. Replacing
    // it with ctrl+win+v, a different combination, frees Win+V again.
    plant("app/translation_hotkey_2", " WIN + V ");
    EXPECT_EQ(manager.global_hotkeys("clipboard").at(2), "");
    plant("app/translation_hotkey_2", "ctrl+win+v");
    EXPECT_EQ(manager.global_hotkeys("clipboard").at(2), "win+v");
    // A slot of the clipboard function itself can be the claimant too.
    plant("clipboard/hotkey", "win+v");
    EXPECT_EQ(manager.global_hotkeys("clipboard").at(2), "");
    plant("clipboard/hotkey", "ctrl+3");

    // A stored empty text means the user wants no hotkey, so the default must not fill it in.
    plant("clipboard/hotkey_3", "");
    EXPECT_EQ(manager.global_hotkeys("clipboard").at(2), "");
}

// Both checks come before the first write, so a refused call leaves the store as it was.
TEST_F(HotkeySlotsTest, WritingSlotsChecksCountAndFunctionFirst)
{
    EXPECT_EQ(thrown_message([&] { manager.global_hotkeys("Clipboard"); }),
              "unknown global hotkey function: Clipboard");
    // This call is wrong in both ways, with an unknown function and three hotkeys. The message
    // about the count shows that the count is checked first.
    EXPECT_EQ(thrown_message([&] {
                  manager.set_global_hotkeys("nope", {"a", "b", "c"});
              }),
              "expected 4 hotkeys, got 3");
    EXPECT_FALSE(file_bytes().contains("hotkey"));

    // Writing the clipboard slots also updates the take-over flag: off when no slot holds Win+V,
    // on when one does, even slot four. Writing another function's slots leaves the flag alone.
    manager.set_global_hotkeys("clipboard", {"", "", "", ""});
    EXPECT_EQ(manager.global_hotkeys("clipboard"), QStringList({"", "", "", ""}));
    EXPECT_FALSE(stored("app/clipboard_take_over_win_v").toBool());
    manager.set_global_hotkeys("clipboard", {"", "", "", "win+v"});
    EXPECT_TRUE(stored("app/clipboard_take_over_win_v").toBool());
    plant("app/clipboard_take_over_win_v", false);
    manager.set_global_hotkeys("screenshot", {"win+v", "", "", ""});
    EXPECT_FALSE(stored("app/clipboard_take_over_win_v").toBool());
}

// An upgrade pins the former defaults in the store, so an earlier user keeps the hotkeys they
// know. A new installation gets only the version number.
TEST_F(HotkeySlotsTest, UpgradeWritesFormerDefaultsOnlyForEarlierInstalls)
{
    manager.upgrade_hotkey_defaults();
    EXPECT_EQ(store.allKeys(), QStringList{"app/hotkey_defaults_version"});
    EXPECT_EQ(manager.hotkey_defaults_version(), 2);

    struct Case {
        QVariant version;
        bool expect_upgrade;
    };
    // Version 1 and the unreadable "x" both count as older than 2 and are upgraded; 3 is newer and
    // left alone.
    for (const Case& c : {Case{1, true}, Case{QString("x"), true}, Case{3, false}}) {
        SCOPED_TRACE(c.version.toString().toStdString());
        store.clear();
        plant("app/hotkey_defaults_version", c.version);
        // A value the user chose. The upgrade fills in absent keys only and must not overwrite
        // this one.
        plant("clipboard/pin_hotkey", "ctrl+9");
        manager.upgrade_hotkey_defaults();
        EXPECT_EQ(store.contains("clipboard/hotkey"), c.expect_upgrade);
        EXPECT_EQ(stored("clipboard/pin_hotkey"), QVariant(QString("ctrl+9")));
        if (c.expect_upgrade) {
            EXPECT_EQ(stored("clipboard/hotkey"), QVariant(QString("ctrl+2")));
            // Here the former default was no hotkey, so an empty text is written. An absent key
            // would read as an invalid QVariant and fail the comparison.
            EXPECT_EQ(stored("app/screen_annotation_hotkey"), QVariant(QString()));
            EXPECT_EQ(manager.hotkey_defaults_version(), 2);
        }
    }
}

// Uses its own two stores, because the run-before mark belongs to the machine store while settings
// live in the main one.
TEST(SettingsUpgrades, RunBeforeMarkAndSettingsWindowDecision)
{
    Sandbox sandbox;
    QSettings main_store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    QSettings machine(sandbox.path() + "/machine.ini", QSettings::IniFormat);
    ToolSettingsManager manager(&main_store, &machine);
    // The window is set to stay closed, but on a first run it opens anyway. Once the mark is set,
    // this setting alone decides.
    main_store.setValue("app/show_main_window", false);
    EXPECT_TRUE(manager.should_open_settings_at_start());

    manager.mark_has_run_before();
    QSettings reread(sandbox.path() + "/machine.ini", QSettings::IniFormat);
    EXPECT_TRUE(reread.value("app/has_run_before").toBool());
    EXPECT_FALSE(manager.should_open_settings_at_start());
    main_store.setValue("app/show_main_window", true);
    EXPECT_TRUE(manager.should_open_settings_at_start());

    // A machine store that saw the program run makes an empty settings file an earlier install.
    main_store.clear();
    manager.upgrade_hotkey_defaults();
    EXPECT_EQ(main_store.value("clipboard/hotkey"), QVariant(QString("ctrl+2")));
}

// A null manager stands for the built-in defaults. The capture, long-press and pin lookups each
// have their own rule for a missing value and for an unknown action.
TEST_F(HotkeySlotsTest, MouseBindingsUseEachWindowsDefaults)
{
    plant("app/double_click_copy_close", false);
    EXPECT_EQ(ToolSettingsManager::mouse_capture_binding(&manager, "copy"), "");
    EXPECT_EQ(ToolSettingsManager::mouse_capture_binding(nullptr, "copy"), "doubleleft");
    plant("app/double_click_copy_close", true);
    EXPECT_EQ(ToolSettingsManager::mouse_capture_binding(&manager, "copy"), "doubleleft");
    EXPECT_EQ(thrown_message([&] { ToolSettingsManager::mouse_capture_binding(nullptr, "Copy"); }),
              "unknown mouse action: Copy");

    // Long presses have no default for copy. Here an unknown action such as "odd" is simply looked
    // up under its own key, whereas the capture lookup throws.
    EXPECT_EQ(ToolSettingsManager::mouse_long_binding(nullptr, "copy"), "");
    plant("app/mouse_long_odd", "left");
    EXPECT_EQ(ToolSettingsManager::mouse_long_binding(&manager, "odd"), "left");

    // With no binding of its own, reset follows the in-app shortcut if that is a mouse one:
    // "ctrl+mousemiddle" becomes "ctrl+middle". A keyboard shortcut such as "ctrl+r" gives no
    // mouse binding.
    const std::pair<QString, QString> resets[] = {
        {"mousemiddle", "middle"}, {"ctrl+r", ""}, {"ctrl+mousemiddle", "ctrl+middle"}};
    for (const auto& [shortcut, expected] : resets) {
        manager.set_inapp_shortcut("inapp_pin_reset_size", shortcut);
        EXPECT_EQ(ToolSettingsManager::mouse_pin_binding(&manager, "reset"), expected);
    }
    // The shortcut from the last pass would still give "ctrl+middle", so this shows that the
    // stored binding comes first.
    plant("app/mouse_pin_reset", "dragleft");
    EXPECT_EQ(ToolSettingsManager::mouse_pin_binding(&manager, "reset"), "dragleft");

    manager.set_inapp_shortcut("inapp_undo", "");
    EXPECT_EQ(manager.inapp_undo(), "");
    EXPECT_EQ(manager.inapp_shortcut("inapp_undo"), "");
    EXPECT_EQ(manager.inapp_shortcut("pin"), "");
}

// A gesture needs one or two different modifiers and a drag with a known button. Modifiers come
// back sorted and without repeats, so "alt+alt+dragright" has one, while three different ones are
// refused. A space inside the text also spoils it.
TEST_F(HotkeySlotsTest, QuickCaptureGesturesParseDeduplicateAndSkip)
{
    struct Case {
        QString text;
        QStringList modifiers; // empty: no gesture
        QString button;
    };
    const Case cases[] = {
        {"win+dragleft", {"win"}, "left"},
        {"WIN+DRAGLEFT", {"win"}, "left"},
        {"ctrl+alt+dragx1", {"alt", "ctrl"}, "x1"},
        {"alt+alt+dragright", {"alt"}, "right"},
        {"dragleft", {}, ""},
        {"ctrl+alt+shift+dragleft", {}, ""},
        {"ctrl+ dragleft", {}, ""},
        {"ctrl++dragleft", {}, ""},
        {"ctrl+dragx3", {}, ""},
        {"ctrl+doubleleft", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Stored as empty so that the pin action cannot add a gesture of its own and upset the
        // count.
        plant("app/quick_capture_pin", "");
        plant("app/quick_capture_ocr", c.text);
        const auto parsed = ToolSettingsManager::quick_capture_bindings(&manager);
        if (c.modifiers.isEmpty()) {
            EXPECT_TRUE(parsed.empty());
            // An empty result has no first element for the checks below to read.
            continue;
        }
        ASSERT_EQ(parsed.size(), 1u);
        // The extra parentheses keep the macro from splitting the braced value at its commas.
        EXPECT_EQ(parsed[0], (QuickCaptureBinding{c.modifiers, c.button, "ocr"}));
    }
    // With its key gone, pin is back on its default, and the OCR text left from the last case is
    // no drag. Only one gesture must remain, and it belongs to copy.
    store.remove("app/quick_capture_pin");
    plant("app/quick_capture_copy", "win+dragleft");
    const auto parsed = ToolSettingsManager::quick_capture_bindings(&manager);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].action, "copy");
}

} // namespace
} // namespace velqa::test
