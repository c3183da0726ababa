#pragma once
// The settings of the pages that a page binds where it builds their controls, named so that
// whatever builds a stand-in for that control binds the same setting. GUI thread only.

#include "settings_dialog/setting_binding.h"

#include <memory>

namespace velqa {

struct ClipboardLookHooks;
class PageContext;
class ToolSettingsManager;

// The General page.
SettingBinding smart_selection_mode_setting();
SettingBinding screenshot_format_setting();
SettingBinding screenshot_quality_setting();
SettingBinding shift_line_angle_setting();
// The Clipboard page.
SettingBinding clipboard_enabled_setting();
SettingBinding clipboard_history_limit_setting();
// The clipboard window's font size and opacity; a changed one is also told to look.
SettingBinding clipboard_font_size_setting(std::shared_ptr<const ClipboardLookHooks> look);
SettingBinding clipboard_window_opacity_setting(std::shared_ptr<const ClipboardLookHooks> look);
// The Screenshot page's look of the selection.
SettingBinding mask_color_setting();
SettingBinding selection_border_setting();
SettingBinding selection_handle_setting();
SettingBinding selection_handle_size_setting();
// The Appearance page.
SettingBinding language_setting();
SettingBinding ui_theme_setting();
SettingBinding ui_scale_setting();
SettingBinding dialog_scale_setting();
SettingBinding theme_color_setting();
// An appearance setting as a store holds it, normalised as its manager reads it; the colours
// as a QColor, invalid when the stored one is out of range.
QVariant configured_appearance_value(const ToolSettingsManager& store, const QString& key);
// The Translation page.
SettingBinding translation_target_setting();
// The Log page.
SettingBinding log_enabled_setting();
SettingBinding log_level_setting();
SettingBinding log_retention_setting();
SettingBinding log_folder_setting();
// The Other page.
SettingBinding show_main_window_setting();
SettingBinding auto_update_setting();

} // namespace velqa
