// The action tables row by row, and their agreement with the key table.
#include "settings/action_tables.h"
#include "settings/setting_keys.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/test_env.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Checks the tables of bindable actions in two ways: row by row against literal lists, and key by
// key against the settings key table. For the first, each row is flattened to one string with "|"
// between its fields, so a whole table compares as a QStringList and a failure prints readable
// rows. List equality covers order and count as well, so adding, moving or rewording a row means
// editing the expected list too. The second test looks up storage paths and defaults through a
// ToolSettingsManager over a settings file of its own.
QStringList rows_as_text(const MouseActionTable& table)
{
    QStringList rows;
    // The first field is the full settings key, not the bare row id. An action without a default
    // binding keeps its empty field, as in "mouse_pin_close|Close Pinned Image||click".
    for (const MouseActionSpec& row : table.rows)
        rows << table.settings_key(row) + "|" + row.label + "|" + row.default_binding + "|" + row.kind;
    return rows;
}

TEST(ActionTables, HoldTheirIdsLabelsAndDefaultBindings)
{
    QStringList functions;
    for (const GlobalHotkeyFunctionSpec& spec : global_hotkey_function_specs())
        functions << spec.function + "|" + spec.key + "|" + spec.storage_path;
    EXPECT_EQ(functions, (QStringList{"screenshot|hotkey|app/hotkey", "clipboard|clipboard_hotkey|clipboard/hotkey",
                                      "pin_clipboard|pin_clipboard_hotkey|clipboard/pin_hotkey",
                                      "translation|translation_hotkey|app/translation_hotkey",
                                      "screen_annotation|screen_annotation_hotkey|app/screen_annotation_hotkey"}));

    // A tool key's default is its row of the key table.
    const auto key_default = [](const QString& key) {
        // The length is passed along with the data, so the comparison does not depend on a
        // terminating zero in the table's key.
        for (const SettingKeyRow& row : setting_key_rows())
            if (QLatin1String(row.key.data(), qsizetype(row.key.size())) == key)
                return key_default_value(row).toString();
        // Differs from an empty default on purpose: a tool whose key is absent from the table
        // shows up in the compared text as such.
        return QStringLiteral("(no row)");
    };
    QStringList tools;
    // The third field comes from the key table and not from the tool's own row, so these strings
    // also tie each tool to its default key.
    for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs())
        tools << spec.settings_key + "|" + spec.tool + "|" + key_default(spec.settings_key);
    EXPECT_EQ(tools,
              (QStringList{"inapp_tool_cursor|cursor|s", "inapp_tool_pen|pen|p", "inapp_tool_highlighter|highlighter|m",
                           "inapp_tool_mosaic|mosaic|x", "inapp_tool_arrow|arrow|a", "inapp_tool_number|number|n",
                           "inapp_tool_rect|rect|r", "inapp_tool_ellipse|ellipse|o", "inapp_tool_text|text|t",
                           "inapp_tool_eraser|eraser|e"}));

    // Holds pointers, so the tables are not copied; each is paired with its rows in the expected
    // order.
    const std::pair<const MouseActionTable*, QStringList> tables[] = {
        {&capture_mouse_action_specs(),
         {"mouse_capture_copy|Copy to Clipboard|doubleleft|capture", "mouse_capture_pin|Pin to Screen||capture",
          "mouse_capture_save|Save to File||capture", "mouse_capture_quick_save|Quick Save||capture",
          "mouse_capture_close|Close Screenshot|right|capture"}},
        {&long_screenshot_mouse_action_specs(),
         {"mouse_long_copy|Copy to Clipboard||capture", "mouse_long_pin|Pin to Screen||capture",
          "mouse_long_save|Save to File||capture", "mouse_long_quick_save|Quick Save||capture",
          "mouse_long_close|Close Screenshot||capture"}},
        {&pin_mouse_action_specs(),
         {"mouse_pin_zoom|Zoom Pinned Image|wheel|wheel", "mouse_pin_fine_zoom|Fine Zoom Pinned Image|alt+wheel|wheel",
          "mouse_pin_opacity|Adjust Opacity|ctrl+wheel|wheel", "mouse_pin_close|Close Pinned Image||click",
          "mouse_pin_reset|Reset Pinned Image Size||click",
          "mouse_pin_thumbnail|Toggle Pin Thumbnail|shift+doubleleft|click",
          "mouse_pin_region|Select Thumbnail Region|dragright|drag",
          "mouse_pin_drag_out|Drag Out Content|ctrl+dragleft|drag", "mouse_pin_copy_text|Copy Selected Text||click"}},
        {&clipboard_mouse_action_specs(),
         {"mouse_clipboard_paste|Paste|left|click", "mouse_clipboard_pin|Pin to Screen|middle|click",
          "mouse_clipboard_quick_edit|Quick Edit Text||click", "mouse_clipboard_menu|Open Context Menu|right|click"}},
        {&quick_capture_action_specs(),
         {"quick_capture_copy|Screenshot||global", "quick_capture_pin|Pin to Screen|win+dragleft|global",
          "quick_capture_copy_pin|Copy and Pin||global", "quick_capture_ocr|Region Text Recognition||global",
          "quick_capture_translate|Region Translation||global",
          "quick_capture_scan_code|Scan QR code / barcode||global", "quick_capture_edit|Capture and Edit||global",
          "quick_capture_long_screenshot|Long Screenshot||global"}},
    };
    for (const auto& [table, expected] : tables) {
        // Names the table in the failure output, since the same comparison runs for all five.
        SCOPED_TRACE(table->key_prefix.toStdString());
        EXPECT_EQ(rows_as_text(*table), expected);
    }
}

// Each bindable action is backed by a key of the key table with the same default, except the
// clipboard window's quick edit, whose key default ("middle") the window does not use.
TEST(ActionTables, AgreeWithTheKeyTable)
{
    // The order of these three matters: the manager uses the store and the store's file lies in
    // the sandbox, and they are destroyed in reverse.
    test::Sandbox sandbox;
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    ToolSettingsManager manager(&store, nullptr);
    const auto& paths = ToolSettingsManager::key_path_table();

    for (const GlobalHotkeyFunctionSpec& spec : global_hotkey_function_specs()) {
        // Slots are counted from 1, and each of the four has its own key and its own storage path,
        // which must agree with the path table.
        for (int slot = 1; slot <= 4; ++slot) {
            const QString key = global_hotkey_slot_key(spec, slot);
            SCOPED_TRACE(key.toStdString());
            // An unknown key yields an empty path here, so a slot left out of the path table fails
            // the comparison.
            EXPECT_EQ(paths.value(key), global_hotkey_slot_path(spec, slot));
        }
    }
    for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs()) {
        SCOPED_TRACE(spec.settings_key.toStdString());
        // The prefix is a group in front of the whole key, not a replacement for its start:
        // inapp_tool_pen is stored at "inapp/inapp_tool_pen".
        EXPECT_EQ(paths.value(spec.settings_key), "inapp/" + spec.settings_key);
    }
    for (const MouseActionTable* table :
         {&capture_mouse_action_specs(), &long_screenshot_mouse_action_specs(), &pin_mouse_action_specs(),
          &clipboard_mouse_action_specs(), &quick_capture_action_specs()}) {
        for (const MouseActionSpec& row : table->rows) {
            const QString key = table->settings_key(row);
            SCOPED_TRACE(key.toStdString());
            // Mouse and quick-capture keys share the "app" group, the clipboard window's included:
            // mouse_clipboard_paste is stored at "app/mouse_clipboard_paste".
            EXPECT_EQ(paths.value(key), "app/" + key);
            // For quick edit the action table has an empty binding while the key default is
            // "middle", which in that table already belongs to mouse_clipboard_pin. Every other
            // row must match its key default, the unbound ones with an empty string.
            const QString expected = key == "mouse_clipboard_quick_edit" ? QString("middle") : row.default_binding;
            EXPECT_EQ(manager.key_default(key).toString(), expected);
        }
    }
}

} // namespace
} // namespace velqa
