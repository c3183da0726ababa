// "Reset This Page": the defaults of the shown page go into its controls and working copies,
// and the save that follows at once writes what now differs. Nothing here writes a setting or
// reaches another part of the program; controls not built yet keep their state.
#include "settings_dialog/settings_dialog.h"

#include "core/global_constants.h"
#include "input/editors/hotkey_editor.h"
#include "save/file_naming.h"
#include "settings/action_tables.h"
#include "settings/color_formats.h"
#include "settings/hotkey_slots.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/provider_fields.h"
#include "settings_dialog/voice_selection.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>

namespace velqa {

namespace {

QSet<QString> key_set(std::initializer_list<const char*> keys)
{
    QSet<QString> set;
    for (const char* key : keys)
        set.insert(QString::fromLatin1(key));
    return set;
}

const QSet<QString>& clipboard_reset_keys()
{
    static const QSet<QString> keys =
        key_set({"clipboard_open_position", "clipboard_group_bar_position", "clipboard_preserve_search",
                 "clipboard_show_metadata", "clipboard_display_lines", "clipboard_image_size",
                 "clipboard_hide_grouped_in_history", "clipboard_group_add_position", "clipboard_auto_paste",
                 "clipboard_close_after_paste", "clipboard_move_to_top_on_paste", "clipboard_paste_with_html",
                 "clipboard_multi_paste_order", "clipboard_multi_paste_keep_merged", "clipboard_record_private"});
    return keys;
}

const QSet<QString>& screen_annotation_reset_keys()
{
    static const QSet<QString> keys = key_set(
        {"screen_annotation_start_tool", "screen_annotation_keep_drawings", "screen_annotation_toolbar_position",
         "screen_annotation_cursor_highlight", "screen_annotation_highlight_size", "screen_annotation_click_ripples",
         "screen_annotation_hide_toolbar_in_captures"});
    return keys;
}

const QSet<QString>& pin_reset_keys()
{
    static const QSet<QString> keys =
        key_set({"pin_default_opacity",        "pin_rounded_corners",       "pin_auto_border",
                 "pin_hover_buttons",          "pin_click_through_opacity", "pin_zoom_step",
                 "pin_fine_zoom_step",         "pin_opacity_step",          "pin_zoom_anchor",
                 "pin_border_resize",          "pin_auto_shrink",           "pin_lock_block_move",
                 "pin_lock_block_click_close", "pin_lock_block_key_close",  "pin_lock_hint",
                 "pin_clipboard_image",        "pin_clipboard_text",        "pin_clipboard_file",
                 "pin_text_formatting",        "pin_point_out_repeats",     "explorer_context_menu"});
    return keys;
}

// The drawing tools whose auto-select is a setting of the Screenshot page.
const std::vector<const char*>& auto_select_tools()
{
    static const std::vector<const char*> tools{"highlighter", "mosaic", "spotlight", "arrow",
                                                "number",      "rect",   "ellipse"};
    return tools;
}

} // namespace

void SettingsDialog::confirm_reset_current_page()
{
    if (!StandardDialog::askYesNo(
            this, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Reset This Page")),
            settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Restore the default settings of this page?"))))
        return;
    reset_current_page();
    flush_pending_save();
}

void SettingsDialog::reset_current_page()
{
    ++loading_depth;
    struct Lower {
        int& depth;
        ~Lower() { --depth; }
    } lower{loading_depth};
    reset_setting_bindings(pages->currentWidget());
    switch (pages->currentIndex()) {
    case 0:
        reset_shortcuts_page();
        break;
    case 1:
        reset_capture_page();
        reset_capture_tool_options();
        break;
    case 2:
        reset_clipboard_page();
        break;
    case 4:
        reset_translation_page();
        break;
    case 10:
        load_bound_controls(true, QStringLiteral("mouse_"), std::nullopt);
        load_bound_controls(true, QStringLiteral("quick_capture_"), std::nullopt);
        break;
    case 11:
        reset_pin_page();
        break;
    case 12:
        load_bound_controls(true, QString(), screen_annotation_reset_keys());
        break;
    default:
        break;
    }
}

void SettingsDialog::reset_shortcuts_page()
{
    const QVariantMap& defaults = settings->defaults();
    for (const GlobalHotkeyRow& row : global_hotkey_rows()) {
        QString key_name;
        for (const auto& spec : global_hotkey_function_specs()) {
            if (spec.function == row.function)
                key_name = spec.key;
        }
        const QStringList names = hotkey_editor_names(row.base_name);
        for (int slot = 0; slot < names.size(); ++slot) {
            auto* editor = qobject_cast<HotkeyEdit*>(named_control(names[slot]));
            if (editor)
                editor->setText(defaults.value(key_name + hotkey_slot_suffix(slot)).toString());
        }
    }
    for (const InAppEditor& entry : inapp_editors) {
        if (!entry.editor)
            continue;
        entry.editor->setText(entry.id == QLatin1String("inapp_pin_reset_size")
                                  ? QString()
                                  : defaults.value(entry.id, QString()).toString());
    }
}

void SettingsDialog::reset_capture_page()
{
    load_bound_controls(true, QString(),
                        key_set({"recording_hide_toolbar_in_captures", "upload_link_format", "ocr_release_when_idle"}));
    if (save_filename_patterns)
        save_filename_patterns = default_file_name_rules();
    if (magnifier_color_formats)
        magnifier_color_formats = default_color_formats();
}

void SettingsDialog::reset_capture_tool_options()
{
    QSet<QString> keys = key_set({"capture_fullscreen_crosshair", "capture_include_cursor"});
    for (const char* tool : auto_select_tools())
        keys.insert(QStringLiteral("auto_select_") + QString::fromLatin1(tool));
    load_bound_controls(true, QString(), keys);
}

void SettingsDialog::reset_clipboard_page()
{
    load_bound_controls(true, QString(), clipboard_reset_keys());
}

void SettingsDialog::reset_translation_page()
{
    // Provider editors whose key has a default take it; the others keep what they show.
    if (provider_field_controls && provider_registry)
        provider_fields::apply_values(settings->defaults(), provider_fields::all_fields(*provider_registry),
                                      *provider_field_controls);
    if (has_named_control(QStringLiteral("speech_group")))
        reset_voice_selection(this);
    load_bound_controls(true, QString(), key_set({"speech_rate", "speech_volume"}));
}

void SettingsDialog::reset_pin_page()
{
    load_bound_controls(true, QString(), pin_reset_keys());
}

} // namespace velqa
