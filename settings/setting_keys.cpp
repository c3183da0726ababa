#include "settings/setting_keys.h"

#include "core/environment.h"

#include <QDir>

namespace velqa {

namespace {

constexpr qint64 operator""_i(unsigned long long value)
{
    return static_cast<qint64>(value);
}

// clang-format off
constexpr SettingKeyRow kRows[] = {
    // Global hotkeys
    {"hotkey", "app/hotkey", KeyKind::ordinary, "ctrl+1"},
    {"hotkey_2", "app/hotkey_2", KeyKind::ordinary, ""},
    {"clipboard_hotkey", "clipboard/hotkey", KeyKind::ordinary, "ctrl+3"},
    {"clipboard_hotkey_2", "clipboard/hotkey_2", KeyKind::ordinary, ""},
    {"pin_clipboard_hotkey", "clipboard/pin_hotkey", KeyKind::ordinary, "ctrl+2"},
    {"pin_clipboard_hotkey_2", "clipboard/pin_hotkey_2", KeyKind::ordinary, ""},
    {"translation_hotkey", "app/translation_hotkey", KeyKind::ordinary, "ctrl+4"},
    {"translation_hotkey_2", "app/translation_hotkey_2", KeyKind::ordinary, ""},
    {"hotkey_3", "app/hotkey_3", KeyKind::ordinary, ""},
    {"hotkey_4", "app/hotkey_4", KeyKind::ordinary, ""},
    {"clipboard_hotkey_3", "clipboard/hotkey_3", KeyKind::ordinary, "win+v"},
    {"clipboard_hotkey_4", "clipboard/hotkey_4", KeyKind::ordinary, ""},
    {"pin_clipboard_hotkey_3", "clipboard/pin_hotkey_3", KeyKind::ordinary, ""},
    {"pin_clipboard_hotkey_4", "clipboard/pin_hotkey_4", KeyKind::ordinary, ""},
    {"translation_hotkey_3", "app/translation_hotkey_3", KeyKind::ordinary, ""},
    {"translation_hotkey_4", "app/translation_hotkey_4", KeyKind::ordinary, ""},
    {"screen_annotation_hotkey", "app/screen_annotation_hotkey", KeyKind::ordinary, "ctrl+5"},
    {"screen_annotation_hotkey_2", "app/screen_annotation_hotkey_2", KeyKind::ordinary, ""},
    {"screen_annotation_hotkey_3", "app/screen_annotation_hotkey_3", KeyKind::ordinary, ""},
    {"screen_annotation_hotkey_4", "app/screen_annotation_hotkey_4", KeyKind::ordinary, ""},
    {"global_hotkeys_disabled", "app/global_hotkeys_disabled", KeyKind::internal, false},
    {"hotkey_defaults_version", "app/hotkey_defaults_version", KeyKind::internal, 0_i},
    {"pause_hotkeys_in_games", "app/pause_hotkeys_in_games", KeyKind::internal, false},
    // Quick capture gestures
    {"quick_capture_copy", "app/quick_capture_copy", KeyKind::ordinary, ""},
    {"quick_capture_pin", "app/quick_capture_pin", KeyKind::ordinary, "win+dragleft"},
    {"quick_capture_copy_pin", "app/quick_capture_copy_pin", KeyKind::ordinary, ""},
    {"quick_capture_ocr", "app/quick_capture_ocr", KeyKind::ordinary, ""},
    {"quick_capture_translate", "app/quick_capture_translate", KeyKind::ordinary, ""},
    {"quick_capture_scan_code", "app/quick_capture_scan_code", KeyKind::ordinary, ""},
    {"quick_capture_edit", "app/quick_capture_edit", KeyKind::ordinary, ""},
    {"quick_capture_long_screenshot", "app/quick_capture_long_screenshot", KeyKind::ordinary, ""},
    // In-app shortcuts
    {"inapp_confirm", "inapp/inapp_confirm", KeyKind::ordinary, "ctrl+c"},
    {"inapp_pin", "inapp/inapp_pin", KeyKind::ordinary, "mousemiddle"},
    {"inapp_undo", "inapp/inapp_undo", KeyKind::ordinary, "ctrl+z"},
    {"inapp_redo", "inapp/inapp_redo", KeyKind::ordinary, "ctrl+y"},
    {"inapp_delete", "inapp/inapp_delete", KeyKind::ordinary, "delete"},
    {"inapp_restore_last_region", "inapp/inapp_restore_last_region", KeyKind::ordinary, "l"},
    {"inapp_copy_pin", "inapp/inapp_copy_pin", KeyKind::ordinary, "ctrl+c"},
    {"inapp_copy_pin_text", "inapp/inapp_copy_pin_text", KeyKind::ordinary, "ctrl+shift+c"},
    {"inapp_pin_reset_size", "inapp/inapp_pin_reset_size", KeyKind::ordinary, ""},
    {"inapp_thumbnail", "inapp/inapp_thumbnail", KeyKind::ordinary, "r"},
    {"inapp_toggle_toolbar", "inapp/inapp_toggle_toolbar", KeyKind::ordinary, "space"},
    {"inapp_pin_hide_annotations", "inapp/inapp_pin_hide_annotations", KeyKind::ordinary, "h"},
    {"inapp_pin_lock", "inapp/inapp_pin_lock", KeyKind::ordinary, "l"},
    {"inapp_pin_text_mode", "inapp/inapp_pin_text_mode", KeyKind::ordinary, "t"},
    {"inapp_pin_text_selection", "inapp/inapp_pin_text_selection", KeyKind::ordinary, "p"},
    {"inapp_zoom_in", "inapp/inapp_zoom_in", KeyKind::ordinary, "pageup"},
    {"inapp_zoom_out", "inapp/inapp_zoom_out", KeyKind::ordinary, "pagedown"},
    {"inapp_translate", "inapp/inapp_translate", KeyKind::ordinary, "shift+c"},
    {"inapp_text_recognize", "inapp/inapp_text_recognize", KeyKind::ordinary, "shift+t"},
    {"inapp_save", "inapp/inapp_save", KeyKind::ordinary, "ctrl+s"},
    {"inapp_quick_save", "inapp/inapp_quick_save", KeyKind::ordinary, "ctrl+shift+s"},
    {"inapp_upload", "inapp/inapp_upload", KeyKind::ordinary, ""},
    {"inapp_clipboard_quick_edit", "inapp/inapp_clipboard_quick_edit", KeyKind::ordinary, "tab"},
    {"inapp_clipboard_edit_save", "inapp/inapp_clipboard_edit_save", KeyKind::ordinary, "ctrl+enter"},
    {"inapp_clipboard_edit_save_paste", "inapp/inapp_clipboard_edit_save_paste", KeyKind::ordinary, "ctrl+shift+enter"},
    {"inapp_clipboard_edit_paste", "inapp/inapp_clipboard_edit_paste", KeyKind::ordinary, "alt+enter"},
    {"inapp_clipboard_search", "inapp/inapp_clipboard_search", KeyKind::ordinary, "ctrl+f"},
    {"inapp_cursor_move_mode", "inapp/inapp_cursor_move_mode", KeyKind::ordinary, "both"},
    {"inapp_clipboard_pick_mode", "inapp/inapp_clipboard_pick_mode", KeyKind::ordinary, "both"},
    {"inapp_tool_cursor", "inapp/inapp_tool_cursor", KeyKind::ordinary, "s"},
    {"inapp_tool_pen", "inapp/inapp_tool_pen", KeyKind::ordinary, "p"},
    {"inapp_tool_highlighter", "inapp/inapp_tool_highlighter", KeyKind::ordinary, "m"},
    {"inapp_tool_mosaic", "inapp/inapp_tool_mosaic", KeyKind::ordinary, "x"},
    {"inapp_tool_arrow", "inapp/inapp_tool_arrow", KeyKind::ordinary, "a"},
    {"inapp_tool_number", "inapp/inapp_tool_number", KeyKind::ordinary, "n"},
    {"inapp_tool_rect", "inapp/inapp_tool_rect", KeyKind::ordinary, "r"},
    {"inapp_tool_ellipse", "inapp/inapp_tool_ellipse", KeyKind::ordinary, "o"},
    {"inapp_tool_text", "inapp/inapp_tool_text", KeyKind::ordinary, "t"},
    {"inapp_tool_eraser", "inapp/inapp_tool_eraser", KeyKind::ordinary, "e"},
    // Capture window and mouse bindings
    {"double_click_copy_close", "app/double_click_copy_close", KeyKind::ordinary, true},
    {"capture_fullscreen_crosshair", "app/capture_fullscreen_crosshair", KeyKind::ordinary, false},
    {"capture_include_cursor", "app/capture_include_cursor", KeyKind::ordinary, false},
    {"mouse_capture_copy", "app/mouse_capture_copy", KeyKind::ordinary, "doubleleft"},
    {"mouse_capture_pin", "app/mouse_capture_pin", KeyKind::ordinary, ""},
    {"mouse_capture_save", "app/mouse_capture_save", KeyKind::ordinary, ""},
    {"mouse_capture_quick_save", "app/mouse_capture_quick_save", KeyKind::ordinary, ""},
    {"mouse_capture_close", "app/mouse_capture_close", KeyKind::ordinary, "right"},
    {"mouse_long_copy", "app/mouse_long_copy", KeyKind::ordinary, ""},
    {"mouse_long_pin", "app/mouse_long_pin", KeyKind::ordinary, ""},
    {"mouse_long_save", "app/mouse_long_save", KeyKind::ordinary, ""},
    {"mouse_long_quick_save", "app/mouse_long_quick_save", KeyKind::ordinary, ""},
    {"mouse_long_close", "app/mouse_long_close", KeyKind::ordinary, ""},
    {"mouse_pin_zoom", "app/mouse_pin_zoom", KeyKind::ordinary, "wheel"},
    {"mouse_pin_fine_zoom", "app/mouse_pin_fine_zoom", KeyKind::ordinary, "alt+wheel"},
    {"mouse_pin_opacity", "app/mouse_pin_opacity", KeyKind::ordinary, "ctrl+wheel"},
    {"mouse_pin_close", "app/mouse_pin_close", KeyKind::ordinary, ""},
    {"mouse_pin_reset", "app/mouse_pin_reset", KeyKind::ordinary, ""},
    {"mouse_pin_thumbnail", "app/mouse_pin_thumbnail", KeyKind::ordinary, "shift+doubleleft"},
    {"mouse_pin_region", "app/mouse_pin_region", KeyKind::ordinary, "dragright"},
    {"mouse_pin_drag_out", "app/mouse_pin_drag_out", KeyKind::ordinary, "ctrl+dragleft"},
    {"mouse_pin_copy_text", "app/mouse_pin_copy_text", KeyKind::ordinary, ""},
    {"mouse_clipboard_paste", "app/mouse_clipboard_paste", KeyKind::ordinary, "left"},
    {"mouse_clipboard_pin", "app/mouse_clipboard_pin", KeyKind::ordinary, "middle"},
    {"mouse_clipboard_quick_edit", "app/mouse_clipboard_quick_edit", KeyKind::ordinary, "middle"},
    {"mouse_clipboard_menu", "app/mouse_clipboard_menu", KeyKind::ordinary, "right"},
    // Annotation and toolbars
    {"cross_tool_selection", "app/cross_tool_selection", KeyKind::ordinary, true},
    {"text_always_on_top", "app/text_always_on_top", KeyKind::ordinary, true},
    {"auto_select_highlighter", "app/auto_select_highlighter", KeyKind::ordinary, true},
    {"auto_select_mosaic", "app/auto_select_mosaic", KeyKind::ordinary, true},
    {"auto_select_spotlight", "app/auto_select_spotlight", KeyKind::ordinary, true},
    {"auto_select_arrow", "app/auto_select_arrow", KeyKind::ordinary, true},
    {"auto_select_number", "app/auto_select_number", KeyKind::ordinary, true},
    {"auto_select_rect", "app/auto_select_rect", KeyKind::ordinary, true},
    {"auto_select_ellipse", "app/auto_select_ellipse", KeyKind::ordinary, true},
    {"screenshot_toolbar_layout", "app/screenshot_toolbar_layout", KeyKind::ordinary, ""},
    {"pin_toolbar_layout", "pin/toolbar_layout", KeyKind::ordinary, ""},
    {"annotation_toolbar_layout", "app/annotation_toolbar_layout", KeyKind::ordinary, ""},
    {"screen_annotation_keep_drawings", "app/screen_annotation_keep_drawings", KeyKind::ordinary, true},
    {"screen_annotation_start_tool", "app/screen_annotation_start_tool", KeyKind::ordinary, "cursor"},
    {"screen_annotation_last_tool", "app/screen_annotation_last_tool", KeyKind::internal, "pen"},
    {"screen_annotation_toolbar_position", "app/screen_annotation_toolbar_position", KeyKind::ordinary, "last"},
    {"screen_annotation_toolbar_pos", "app/screen_annotation_toolbar_pos", KeyKind::internal, ""},
    {"screen_annotation_highlight_size", "app/screen_annotation_highlight_size", KeyKind::ordinary, "medium"},
    {"screen_annotation_click_ripples", "app/screen_annotation_click_ripples", KeyKind::ordinary, true},
    {"screen_annotation_hide_toolbar_in_captures", "app/screen_annotation_hide_toolbar_in_captures", KeyKind::ordinary, true},
    {"screen_annotation_cursor_highlight", "app/screen_annotation_cursor_highlight", KeyKind::ordinary, false},
    // Capture behaviour
    {"ocr_copy_directly", "app/ocr_copy_directly", KeyKind::ordinary, false},
    {"barcode_copy_single", "app/barcode_copy_single", KeyKind::ordinary, false},
    {"clipboard_take_over_win_v", "app/clipboard_take_over_win_v", KeyKind::ordinary, true},
    {"smart_selection", "app/smart_selection", KeyKind::ordinary, true},
    {"smart_selection_mode", "app/smart_selection_mode", KeyKind::ordinary, "window"},
    {"smart_selection_animation", "app/smart_selection_animation", KeyKind::ordinary, true},
    // Saving and upload
    {"screenshot_save_enabled", "app/screenshot_save_enabled", KeyKind::ordinary, true},
    {"screenshot_pin_save_enabled", "app/screenshot_pin_save_enabled", KeyKind::ordinary, false},
    {"screenshot_save_original_enabled", "app/screenshot_save_original_enabled", KeyKind::ordinary, false},
    {"screenshot_save_path", "app/screenshot_save_path", KeyKind::machine, KeyDefault::computed(KeyDefault::Type::save_folder)},
    {"screenshot_format", "app/screenshot_format", KeyKind::ordinary, "PNG"},
    {"screenshot_quality", "app/screenshot_quality", KeyKind::ordinary, 85_i},
    {"png_compression", "app/png_compression", KeyKind::ordinary, "medium"},
    {"pdf_page_size", "app/pdf_page_size", KeyKind::ordinary, "image"},
    {"save_dialog_quality", "app/save_dialog_quality", KeyKind::internal, 85_i},
    {"save_filename_patterns", "app/save_filename_patterns", KeyKind::ordinary, KeyDefault::text_list()},
    {"save_dialog_style", "app/save_dialog_style", KeyKind::ordinary, "modern"},
    {"save_dialog_format", "app/save_dialog_format", KeyKind::internal, ""},
    {"save_dialog_last_dir", "app/save_dialog_last_dir", KeyKind::machine, ""},
    {"save_dialog_path_tags", "app/save_dialog_path_tags", KeyKind::internal, KeyDefault::text_list()},
    {"save_dialog_aspect_locked", "app/save_dialog_aspect_locked", KeyKind::internal, false},
    {"save_dialog_size_limited", "app/save_dialog_size_limited", KeyKind::internal, false},
    {"save_dialog_size_limit_kb", "app/save_dialog_size_limit_kb", KeyKind::internal, 200_i},
    {"clipboard_file_reference_enabled", "app/clipboard_file_reference_enabled", KeyKind::ordinary, true},
    {"upload_targets", "upload/targets", KeyKind::ordinary, ""},
    {"upload_default_target", "upload/default_target", KeyKind::ordinary, ""},
    {"upload_link_format", "upload/link_format", KeyKind::ordinary, "url"},
    // Corners, border, watermark and lines
    {"screenshot_rounded_enabled", "app/screenshot_rounded_enabled", KeyKind::internal, false},
    {"screenshot_rounded_radius", "app/screenshot_rounded_radius", KeyKind::internal, 16_i},
    {"screenshot_border_enabled", "app/screenshot_border_enabled", KeyKind::internal, false},
    {"screenshot_border_mode", "app/screenshot_border_mode", KeyKind::internal, "shadow"},
    {"screenshot_border_size", "app/screenshot_border_size", KeyKind::internal, 21_i},
    {"screenshot_shadow_color", "app/screenshot_shadow_color", KeyKind::internal, "#0078FF"},
    {"screenshot_border_color", "app/screenshot_border_color", KeyKind::internal, "#FF0000"},
    {"screenshot_border_persist", "app/screenshot_border_persist", KeyKind::internal, false},
    {"screenshot_watermark_text", "app/screenshot_watermark_text", KeyKind::internal, ""},
    {"screenshot_watermark_auto", "app/screenshot_watermark_auto", KeyKind::ordinary, false},
    {"screenshot_watermark_last_on", "app/screenshot_watermark_last_on", KeyKind::internal, false},
    {"screenshot_watermark_time_format", "app/screenshot_watermark_time_format", KeyKind::internal, "yyyy-MM-dd HH:mm:ss"},
    {"shift_line_angle", "app/shift_line_angle", KeyKind::ordinary, 45_i},
    // Recording
    {"gif_fps", "gif/fps", KeyKind::internal, 10_i},
    {"recording_format", "app/recording_format", KeyKind::internal, "gif"},
    {"recording_delay", "app/recording_delay", KeyKind::internal, 0_i},
    {"video_record_fps", "app/video_record_fps", KeyKind::internal, 30_i},
    {"video_record_bitrate", "app/video_record_bitrate", KeyKind::internal, 4000000_i},
    {"video_record_system_audio", "app/video_record_system_audio", KeyKind::internal, true},
    {"video_record_hardware", "app/video_record_hardware", KeyKind::internal, true},
    {"video_record_cursor", "app/video_record_cursor", KeyKind::internal, true},
    {"recording_hide_toolbar_in_captures", "app/recording_hide_toolbar_in_captures", KeyKind::ordinary, true},
    {"gif_fps_options", "app/gif_fps_options", KeyKind::internal, KeyDefault::integer_list("5,10,16,24")},
    // Text recognition
    {"ocr_enabled", "app/ocr_enabled", KeyKind::ordinary, true},
    {"ocr_engine", "app/ocr_engine", KeyKind::ordinary, "auto"},
    {"ppocr_model", "app/ppocr_model", KeyKind::ordinary, ""},
    {"ocr_release_when_idle", "app/ocr_release_when_idle", KeyKind::ordinary, false},
    {"ocr_result_position", "app/ocr_result_position", KeyKind::ordinary, "region_screen"},
    {"ocr_result_on_top", "app/ocr_result_on_top", KeyKind::internal, true},
    {"ocr_layout_mode", "app/ocr_layout_mode", KeyKind::internal, "auto"},
    {"ocr_remove_spaces", "app/ocr_remove_spaces", KeyKind::internal, false},
    {"ocr_punctuation", "app/ocr_punctuation", KeyKind::internal, "keep"},
    {"ocr_copy_on_close", "app/ocr_copy_on_close", KeyKind::internal, false},
    {"ocr_close_after_copy", "app/ocr_close_after_copy", KeyKind::internal, false},
    {"ocr_result_view", "app/ocr_result_view", KeyKind::internal, "text"},
    {"ocr_show_original", "app/ocr_show_original", KeyKind::internal, true},
    {"ocr_table_headers", "app/ocr_table_headers", KeyKind::internal, true},
    {"ocr_grayscale", "app/ocr_grayscale", KeyKind::internal, false},
    {"ocr_upscale", "app/ocr_upscale", KeyKind::internal, true},
    {"ocr_upscale_factor", "app/ocr_upscale_factor", KeyKind::internal, 2.0},
    // Clipboard history
    {"clipboard_enabled", "clipboard/enabled", KeyKind::ordinary, true},
    {"clipboard_auto_paste", "clipboard/auto_paste", KeyKind::ordinary, true},
    {"clipboard_close_after_paste", "clipboard/close_after_paste", KeyKind::ordinary, true},
    {"clipboard_history_limit", "clipboard/history_limit", KeyKind::ordinary, 1000_i},
    {"clipboard_auto_cleanup", "clipboard/auto_cleanup", KeyKind::internal, true},
    {"clipboard_special_paste", "app/clipboard_special_paste", KeyKind::ordinary, ""},
    {"clipboard_window_width", "app/clipboard_window_width", KeyKind::internal, 450_i},
    {"clipboard_window_height", "app/clipboard_window_height", KeyKind::internal, 750_i},
    {"clipboard_window_opacity", "clipboard/window_opacity", KeyKind::ordinary, 20_i},
    {"clipboard_window_opacity_options", "app/clipboard_window_opacity_options", KeyKind::internal, KeyDefault::integer_list("0,20,30,40,50,60")},
    {"clipboard_paste_with_html", "app/clipboard_paste_with_html", KeyKind::ordinary, true},
    {"clipboard_show_metadata", "clipboard/show_metadata", KeyKind::ordinary, true},
    {"clipboard_font_size", "clipboard/font_size", KeyKind::ordinary, 17_i},
    {"clipboard_font_size_options", "app/clipboard_font_size_options", KeyKind::internal, KeyDefault::integer_list("15,16,17,18,19,20,22,24")},
    {"clipboard_image_size", "clipboard/image_size", KeyKind::ordinary, "small"},
    {"clipboard_line_height_padding", "clipboard/line_height_padding", KeyKind::internal, 8_i},
    {"clipboard_display_lines", "clipboard/display_lines", KeyKind::ordinary, 1_i},
    {"clipboard_theme", "clipboard/theme", KeyKind::ordinary, "light"},
    {"clipboard_group_bar_position", "clipboard/group_bar_position", KeyKind::ordinary, "top"},
    {"clipboard_preserve_search", "clipboard/preserve_search", KeyKind::ordinary, false},
    {"clipboard_emoji_strip_open", "clipboard/emoji_strip_open", KeyKind::internal, true},
    {"clipboard_emoji_recent", "clipboard/emoji_recent", KeyKind::internal, KeyDefault::text_list()},
    {"clipboard_starter_groups_seeded", "clipboard/starter_groups_seeded", KeyKind::internal, false},
    {"clipboard_open_position", "clipboard/open_position", KeyKind::ordinary, "cursor"},
    {"clipboard_move_to_top_on_paste", "clipboard/move_to_top_on_paste", KeyKind::ordinary, true},
    {"clipboard_hide_grouped_in_history", "clipboard/hide_grouped_in_history", KeyKind::ordinary, false},
    {"clipboard_group_add_position", "clipboard/group_add_position", KeyKind::ordinary, "bottom"},
    {"clipboard_record_private", "clipboard/record_private", KeyKind::ordinary, false},
    {"clipboard_db_path", "clipboard/db_path", KeyKind::machine, ""},
    {"clipboard_multi_paste_separator", "clipboard/multi_paste_separator", KeyKind::ordinary, "\n"},
    {"clipboard_multi_paste_order", "clipboard/multi_paste_order", KeyKind::ordinary, "oldest_first"},
    {"clipboard_multi_paste_keep_merged", "clipboard/multi_paste_keep_merged", KeyKind::ordinary, false},
    // Appearance and selection
    {"ui_theme_mode", "app/ui_theme_mode", KeyKind::ordinary, "system"},
    {"ui_scale_percent", "app/ui_scale_percent", KeyKind::ordinary, 100_i},
    {"dialog_scale_percent", "app/dialog_scale_percent", KeyKind::ordinary, 100_i},
    {"color_picker_style", "app/color_picker_style", KeyKind::ordinary, "modern"},
    {"theme_color", "app/theme_color", KeyKind::ordinary, "#40E0D0"},
    {"selection_border_width", "app/selection_border_width", KeyKind::ordinary, 4_i},
    {"selection_handle_style", "app/selection_handle_style", KeyKind::ordinary, "all"},
    {"selection_handle_size", "app/selection_handle_size", KeyKind::ordinary, "small"},
    {"mask_color_r", "app/mask_color_r", KeyKind::ordinary, 0_i},
    {"mask_color_g", "app/mask_color_g", KeyKind::ordinary, 0_i},
    {"mask_color_b", "app/mask_color_b", KeyKind::ordinary, 0_i},
    // Translation providers
    {"translation_provider", "translation/active_provider", KeyKind::ordinary, "google"},
    {"deepl_api_key", "app/deepl_api_key", KeyKind::ordinary, ""},
    {"deepl_use_pro", "app/deepl_use_pro", KeyKind::ordinary, false},
    {"amazon_translate_region", "translation/providers/amazon/region", KeyKind::ordinary, "us-west-2"},
    {"amazon_translate_access_key_id", "translation/providers/amazon/access_key_id", KeyKind::ordinary, ""},
    {"amazon_translate_secret_access_key", "translation/providers/amazon/secret_access_key", KeyKind::ordinary, ""},
    {"amazon_translate_session_token", "translation/providers/amazon/session_token", KeyKind::ordinary, ""},
    {"google_translate_api_key", "translation/providers/google/api_key", KeyKind::ordinary, ""},
    {"azure_translate_api_key", "translation/providers/azure/api_key", KeyKind::ordinary, ""},
    {"azure_translate_region", "translation/providers/azure/region", KeyKind::ordinary, ""},
    {"azure_translate_endpoint", "translation/providers/azure/endpoint", KeyKind::ordinary, ""},
    {"baidu_translate_appid", "translation/providers/baidu/appid", KeyKind::ordinary, ""},
    {"baidu_translate_secret_key", "translation/providers/baidu/secret_key", KeyKind::ordinary, ""},
    {"baidu_translate_machine", "translation/providers/baidu/machine_translation", KeyKind::ordinary, false},
    {"volcengine_translate_access_key", "translation/providers/volcengine/access_key_id", KeyKind::ordinary, ""},
    {"volcengine_translate_secret_key", "translation/providers/volcengine/secret_access_key", KeyKind::ordinary, ""},
    {"volcengine_translate_quota_enabled", "translation/providers/volcengine/quota_enabled", KeyKind::ordinary, true},
    {"volcengine_translate_quota_limit", "translation/providers/volcengine/quota_limit", KeyKind::ordinary, "1990000"},
    {"tencent_translate_secret_id", "translation/providers/tencent/secret_id", KeyKind::ordinary, ""},
    {"tencent_translate_secret_key", "translation/providers/tencent/secret_key", KeyKind::ordinary, ""},
    {"tencent_translate_quota_enabled", "translation/providers/tencent/quota_enabled", KeyKind::ordinary, true},
    {"tencent_translate_quota_limit", "translation/providers/tencent/quota_limit", KeyKind::ordinary, "4990000"},
    {"youdao_translate_app_key", "translation/providers/youdao/app_key", KeyKind::ordinary, ""},
    {"youdao_translate_app_secret", "translation/providers/youdao/app_secret", KeyKind::ordinary, ""},
    {"deepseek_api_key", "translation/providers/deepseek/api_key", KeyKind::ordinary, ""},
    {"deepseek_model", "translation/providers/deepseek/model", KeyKind::ordinary, ""},
    {"deepseek_base_url", "translation/providers/deepseek/base_url", KeyKind::ordinary, ""},
    // Custom chat-completion endpoints
    {"custom_llm_name", "translation/providers/custom_llm/name", KeyKind::ordinary, ""},
    {"custom_llm_base_url", "translation/providers/custom_llm/base_url", KeyKind::ordinary, ""},
    {"custom_llm_api_key", "translation/providers/custom_llm/api_key", KeyKind::ordinary, ""},
    {"custom_llm_model", "translation/providers/custom_llm/model", KeyKind::ordinary, ""},
    {"custom_llm_temperature", "translation/providers/custom_llm/temperature", KeyKind::ordinary, ""},
    {"custom_llm_timeout", "translation/providers/custom_llm/timeout", KeyKind::ordinary, ""},
    {"custom_llm_instructions", "translation/providers/custom_llm/instructions", KeyKind::ordinary, ""},
    {"custom_llm_extra_body", "translation/providers/custom_llm/extra_body", KeyKind::ordinary, ""},
    {"custom_llm_2_name", "translation/providers/custom_llm_2/name", KeyKind::ordinary, ""},
    {"custom_llm_2_base_url", "translation/providers/custom_llm_2/base_url", KeyKind::ordinary, ""},
    {"custom_llm_2_api_key", "translation/providers/custom_llm_2/api_key", KeyKind::ordinary, ""},
    {"custom_llm_2_model", "translation/providers/custom_llm_2/model", KeyKind::ordinary, ""},
    {"custom_llm_2_temperature", "translation/providers/custom_llm_2/temperature", KeyKind::ordinary, ""},
    {"custom_llm_2_timeout", "translation/providers/custom_llm_2/timeout", KeyKind::ordinary, ""},
    {"custom_llm_2_instructions", "translation/providers/custom_llm_2/instructions", KeyKind::ordinary, ""},
    {"custom_llm_2_extra_body", "translation/providers/custom_llm_2/extra_body", KeyKind::ordinary, ""},
    {"custom_llm_3_name", "translation/providers/custom_llm_3/name", KeyKind::ordinary, ""},
    {"custom_llm_3_base_url", "translation/providers/custom_llm_3/base_url", KeyKind::ordinary, ""},
    {"custom_llm_3_api_key", "translation/providers/custom_llm_3/api_key", KeyKind::ordinary, ""},
    {"custom_llm_3_model", "translation/providers/custom_llm_3/model", KeyKind::ordinary, ""},
    {"custom_llm_3_temperature", "translation/providers/custom_llm_3/temperature", KeyKind::ordinary, ""},
    {"custom_llm_3_timeout", "translation/providers/custom_llm_3/timeout", KeyKind::ordinary, ""},
    {"custom_llm_3_instructions", "translation/providers/custom_llm_3/instructions", KeyKind::ordinary, ""},
    {"custom_llm_3_extra_body", "translation/providers/custom_llm_3/extra_body", KeyKind::ordinary, ""},
    {"custom_llm_json_mode", "translation/providers/custom_llm/json_mode", KeyKind::ordinary, true},
    {"custom_llm_2_json_mode", "translation/providers/custom_llm_2/json_mode", KeyKind::ordinary, true},
    {"custom_llm_3_json_mode", "translation/providers/custom_llm_3/json_mode", KeyKind::ordinary, true},
    // Request pacing per provider
    {"google_translate_parallel_requests", "translation/providers/google/parallel_requests", KeyKind::ordinary, ""},
    {"google_translate_request_interval_ms", "translation/providers/google/request_interval_ms", KeyKind::ordinary, ""},
    {"azure_translate_parallel_requests", "translation/providers/azure/parallel_requests", KeyKind::ordinary, ""},
    {"azure_translate_request_interval_ms", "translation/providers/azure/request_interval_ms", KeyKind::ordinary, ""},
    {"baidu_translate_parallel_requests", "translation/providers/baidu/parallel_requests", KeyKind::ordinary, ""},
    {"baidu_translate_request_interval_ms", "translation/providers/baidu/request_interval_ms", KeyKind::ordinary, ""},
    {"deepl_parallel_requests", "translation/providers/deepl/parallel_requests", KeyKind::ordinary, ""},
    {"deepl_request_interval_ms", "translation/providers/deepl/request_interval_ms", KeyKind::ordinary, ""},
    {"amazon_translate_parallel_requests", "translation/providers/amazon/parallel_requests", KeyKind::ordinary, ""},
    {"amazon_translate_request_interval_ms", "translation/providers/amazon/request_interval_ms", KeyKind::ordinary, ""},
    {"tencent_translate_parallel_requests", "translation/providers/tencent/parallel_requests", KeyKind::ordinary, ""},
    {"tencent_translate_request_interval_ms", "translation/providers/tencent/request_interval_ms", KeyKind::ordinary, ""},
    {"volcengine_translate_parallel_requests", "translation/providers/volcengine/parallel_requests", KeyKind::ordinary, ""},
    {"volcengine_translate_request_interval_ms", "translation/providers/volcengine/request_interval_ms", KeyKind::ordinary, ""},
    {"youdao_translate_parallel_requests", "translation/providers/youdao/parallel_requests", KeyKind::ordinary, ""},
    {"youdao_translate_request_interval_ms", "translation/providers/youdao/request_interval_ms", KeyKind::ordinary, ""},
    {"deepseek_parallel_requests", "translation/providers/deepseek/parallel_requests", KeyKind::ordinary, ""},
    {"deepseek_request_interval_ms", "translation/providers/deepseek/request_interval_ms", KeyKind::ordinary, ""},
    {"custom_llm_parallel_requests", "translation/providers/custom_llm/parallel_requests", KeyKind::ordinary, ""},
    {"custom_llm_request_interval_ms", "translation/providers/custom_llm/request_interval_ms", KeyKind::ordinary, ""},
    {"custom_llm_2_parallel_requests", "translation/providers/custom_llm_2/parallel_requests", KeyKind::ordinary, ""},
    {"custom_llm_2_request_interval_ms", "translation/providers/custom_llm_2/request_interval_ms", KeyKind::ordinary, ""},
    {"custom_llm_3_parallel_requests", "translation/providers/custom_llm_3/parallel_requests", KeyKind::ordinary, ""},
    {"custom_llm_3_request_interval_ms", "translation/providers/custom_llm_3/request_interval_ms", KeyKind::ordinary, ""},
    // Translation options
    {"translation_target_lang", "app/translation_target_lang", KeyKind::ordinary, ""},
    {"translation_split_sentences", "app/translation_split_sentences", KeyKind::ordinary, true},
    {"translation_preserve_formatting", "app/translation_preserve_formatting", KeyKind::ordinary, true},
    {"translation_popup_auto_close", "app/translation_popup_auto_close", KeyKind::ordinary, false},
    {"screenshot_translate_mode", "translation/screenshot_mode", KeyKind::ordinary, "compare"},
    {"translation_on_top", "app/translation_on_top", KeyKind::internal, true},
    {"translation_panel_expanded", "app/translation_panel_expanded", KeyKind::internal, false},
    // Speech
    {"speech_voices", "speech/voices", KeyKind::ordinary, KeyDefault::text_list()},
    {"speech_rate", "speech/rate", KeyKind::ordinary, 0_i},
    {"speech_volume", "speech/volume", KeyKind::ordinary, 100_i},
    // Logging, start-up and updates
    {"log_enabled", "app/log_enabled", KeyKind::ordinary, true},
    {"log_dir", "app/log_dir", KeyKind::machine, KeyDefault::computed(KeyDefault::Type::log_folder)},
    {"log_level", "app/log_level", KeyKind::ordinary, "INFO"},
    {"log_retention_days", "app/log_retention_days", KeyKind::ordinary, 7_i},
    {"autostart_enabled", "app/autostart_enabled", KeyKind::machine, true},
    {"run_as_admin", "app/run_as_admin", KeyKind::machine, false},
    {"show_main_window", "app/show_main_window", KeyKind::ordinary, false},
    {"auto_update", "app/auto_update", KeyKind::ordinary, true},
    {"auto_update_failed_version", "app/auto_update_failed_version", KeyKind::internal, ""},
    {"last_run_version", "app/last_run_version", KeyKind::internal, ""},
    {"has_run_before", "app/has_run_before", KeyKind::machine, false},
    {"welcome_wizard_done", "app/welcome_wizard_done", KeyKind::machine, ""},
    {"language", "app/language", KeyKind::ordinary, "en"},
    // Magnifier
    {"magnifier_enabled", "app/magnifier_enabled", KeyKind::ordinary, true},
    {"magnifier_grid", "app/magnifier_grid", KeyKind::ordinary, false},
    {"magnifier_selection", "app/magnifier_selection", KeyKind::ordinary, false},
    {"magnifier_hint", "app/magnifier_hint", KeyKind::ordinary, true},
    {"magnifier_color_formats", "app/magnifier_color_formats", KeyKind::ordinary, ""},
    {"magnifier_color_copy_format", "app/magnifier_color_copy_format", KeyKind::ordinary, ""},
    {"magnifier_zoom", "app/magnifier_zoom", KeyKind::internal, 4.0},
    {"magnifier_zoom_min", "app/magnifier_zoom_min", KeyKind::internal, 2.0},
    {"magnifier_zoom_max", "app/magnifier_zoom_max", KeyKind::internal, 10.0},
    // Pin windows
    {"pin_auto_toolbar", "pin/auto_toolbar", KeyKind::ordinary, false},
    {"pin_default_opacity", "pin/default_opacity", KeyKind::ordinary, 1.0},
    {"pin_click_through_opacity", "pin/click_through_opacity", KeyKind::ordinary, 0.5},
    {"pin_zoom_step", "pin/zoom_step", KeyKind::ordinary, 10_i},
    {"pin_fine_zoom_step", "pin/fine_zoom_step", KeyKind::ordinary, 1_i},
    {"pin_opacity_step", "pin/opacity_step", KeyKind::ordinary, 5_i},
    {"pin_zoom_anchor", "pin/zoom_anchor", KeyKind::ordinary, "top_left"},
    {"pin_auto_shrink", "pin/auto_shrink", KeyKind::ordinary, true},
    {"pin_border_resize", "pin/border_resize", KeyKind::ordinary, true},
    {"pin_lock_block_move", "pin/lock_block_move", KeyKind::ordinary, true},
    {"pin_lock_block_click_close", "pin/lock_block_click_close", KeyKind::ordinary, true},
    {"pin_lock_block_key_close", "pin/lock_block_key_close", KeyKind::ordinary, true},
    {"pin_lock_hint", "pin/lock_hint", KeyKind::ordinary, true},
    {"pin_rounded_corners", "pin/rounded_corners", KeyKind::ordinary, false},
    {"pin_auto_border", "pin/auto_border", KeyKind::ordinary, true},
    {"pin_hover_buttons", "pin/hover_buttons", KeyKind::ordinary, false},
    {"pin_clipboard_image", "pin/clipboard_image", KeyKind::ordinary, true},
    {"pin_clipboard_text", "pin/clipboard_text", KeyKind::ordinary, true},
    {"pin_clipboard_file", "pin/clipboard_file", KeyKind::ordinary, true},
    {"explorer_context_menu", "app/explorer_context_menu", KeyKind::ordinary, "off"},
    {"pin_text_formatting", "pin/text_formatting", KeyKind::ordinary, true},
    {"pin_point_out_repeats", "pin/point_out_repeats", KeyKind::ordinary, true},
    // Capture engines, preloading and the information overlay
    {"capture_engine", "app/capture_engine", KeyKind::ordinary, "auto"},
    {"long_stitch_engine", "app/long_stitch_engine", KeyKind::ordinary, "hash_rust"},
    {"long_stitch_debug", "app/long_stitch_debug", KeyKind::internal, false},
    {"long_stitch_ignore_top_pixels", "screenshot/long_stitch_ignore_top_pixels", KeyKind::ordinary, 0_i},
    {"preload_screenshot", "app/preload_screenshot", KeyKind::ordinary, true},
    {"preload_toolbar", "app/preload_toolbar", KeyKind::ordinary, true},
    {"preload_ocr", "app/preload_ocr", KeyKind::ordinary, true},
    {"preload_settings", "app/preload_settings", KeyKind::ordinary, false},
    {"preload_clipboard", "app/preload_clipboard", KeyKind::ordinary, true},
    {"screenshot_info_hide_on_drag", "app/screenshot_info_hide_on_drag", KeyKind::ordinary, false},
};
// clang-format on

QString to_qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::span<const SettingKeyRow> setting_key_rows()
{
    return kRows;
}

const std::vector<SettingsKeyInfo>& settings_key_table()
{
    static const std::vector<SettingsKeyInfo> table = [] {
        std::vector<SettingsKeyInfo> rows;
        rows.reserve(std::size(kRows));
        for (const SettingKeyRow& row : kRows)
            rows.push_back({to_qstring(row.key), to_qstring(row.storage_path), static_cast<int>(row.kind)});
        return rows;
    }();
    return table;
}

const QHash<QString, QString>& settings_key_paths()
{
    static const QHash<QString, QString> paths = [] {
        QHash<QString, QString> hash;
        for (const SettingsKeyInfo& info : settings_key_table())
            hash.insert(info.key, info.storage_path);
        return hash;
    }();
    return paths;
}

const QSet<QString>& machine_bound_paths()
{
    static const QSet<QString> paths = [] {
        QSet<QString> set;
        for (const SettingsKeyInfo& info : settings_key_table())
            if (info.kind == static_cast<int>(KeyKind::machine))
                set.insert(info.storage_path);
        return set;
    }();
    return paths;
}

QString settings_storage_path(const QString& key)
{
    const auto& paths = settings_key_paths();
    if (const auto it = paths.constFind(key); it != paths.constEnd())
        return it.value();
    if (key.startsWith(QLatin1String("pin_")))
        return QStringLiteral("pin/") + key.mid(4);
    return QStringLiteral("app/") + key;
}

QString default_screenshot_save_path()
{
    // A test run keeps the pictures it saves inside its sandbox.
    const QString sandbox = test_sandbox_variable();
    const QString home = sandbox.isEmpty() ? QDir::homePath() : sandbox;
    return QDir::toNativeSeparators(home + QStringLiteral("/Pictures/velqa_photos"));
}

QString default_log_dir_setting()
{
    return QDir::toNativeSeparators(default_log_dir());
}

QVariant key_default_value(const SettingKeyRow& row)
{
    const KeyDefault& def = row.default_value;
    switch (def.type) {
    case KeyDefault::Type::boolean:
        return QVariant(def.boolean);
    case KeyDefault::Type::text:
        return QVariant(to_qstring(def.text));
    case KeyDefault::Type::integer:
        return QVariant(def.integer);
    case KeyDefault::Type::real:
        return QVariant(def.real);
    case KeyDefault::Type::text_list:
        return QVariant(QStringList{});
    case KeyDefault::Type::integer_list: {
        QVariantList list;
        for (const QString& item : to_qstring(def.text).split(QLatin1Char(','), Qt::SkipEmptyParts))
            list.append(QVariant(item.toLongLong()));
        return QVariant(list);
    }
    case KeyDefault::Type::save_folder:
        return QVariant(default_screenshot_save_path());
    case KeyDefault::Type::log_folder:
        return QVariant(default_log_dir_setting());
    }
    return {};
}

} // namespace velqa
