/*
 * Puts save writers into a fixed order. The table of rows gives each known name a place, made of
 * its row and its index within the row, and the sort goes by that place, with page and sequence
 * breaking ties. Writers the table does not name go to the row for those bound by key or, without
 * that flag, behind the whole table. Names are the only link between table and writers, so
 * renaming a writer without its row moves it silently.
 */
#include "settings_dialog/save_order.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <tuple>
#include <utility>

namespace velqa {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<SaveRow>& save_rows()
{
    static const std::vector<SaveRow> rows = [] {
        // Names that share a row keep the order in which they are listed, as the index within the
        // row is the second half of a place.
        const auto row = [](std::initializer_list<const char*> names) {
            SaveRow out;
            for (const char* name : names)
                out.names << QString::fromLatin1(name);
            return out;
        };
        // The one row without names. It stands for every writer flagged as bound by key that no
        // other row names, and its position in the table is where all of those run.
        SaveRow by_key;
        by_key.bound_by_key = true;
        // Only the relative order counts; a row can be inserted anywhere without renumbering, but
        // moving one changes what has already been written when its writers run.
        return std::vector<SaveRow>{
            // Refuses a new mouse-shortcut clash before anything is written.
            row({"mouse_conflict_check"}),
            row({"global_hotkey_editors"}),
            by_key,
            // Also decides whether a double click copies and closes.
            row({"mouse_capture_copy"}),
            row({"ocr_copy_directly_toggle"}),
            row({"barcode_copy_single_toggle"}),
            row({"cross_tool_selection_toggle"}),
            row({"shift_line_angle_combo"}),
            row({"text_always_on_top_toggle"}),
            row({"smart_mode_combo"}),
            row({"smart_animation_toggle"}),
            row({"log_toggle"}),
            row({"log_level_combo"}),
            row({"log_retention_combo"}),
            row({"path_lbl"}),
            row({"save_toggle"}),
            row({"screenshot_pin_save_toggle"}),
            row({"screenshot_save_original_toggle"}),
            row({"clipboard_file_reference_toggle"}),
            row({"watermark_auto_toggle"}),
            row({"save_path_lbl"}),
            row({"screenshot_format_combo"}),
            row({"save_dialog_style_combo"}),
            row({"screenshot_quality_slider"}),
            row({"png_compression_combo"}),
            row({"pdf_page_size_combo"}),
            row({"magnifier_enabled_toggle", "magnifier_grid_toggle", "magnifier_selection_toggle",
                 "magnifier_hint_toggle"}),
            row({"save_filename_patterns"}),
            row({"magnifier_color_formats"}),
            row({"ocr_enable_toggle"}),
            row({"ocr_engine_combo"}),
            row({"ocr_result_position_combo"}),
            // Stored with the others bound by key; here it also tells the OCR service.
            row({"ocr_release_when_idle"}),
            row({"translation_provider_combo"}),
            row({"provider_fields"}),
            row({"translation_target_combo"}),
            row({"screenshot_translate_mode_combo"}),
            row({"split_sentences_toggle"}),
            row({"preserve_formatting_toggle"}),
            row({"translation_auto_close_toggle"}),
            row({"speech_voice_combos"}),
            row({"autostart_toggle"}),
            row({"show_main_window_toggle"}),
            row({"auto_update_toggle"}),
            row({"pin_auto_toolbar_toggle"}),
            row({"language_combo"}),
            row({"clipboard_special_paste_entries"}),
            row({"clipboard_enabled_toggle"}),
            row({"clipboard_history_limit_spin"}),
            row({"clipboard_separator"}),
            row({"inapp_key_editors"}),
            row({"cursor_move_combo"}),
            row({"clipboard_pick_combo"}),
            row({"capture_engine_combo"}),
            row({"engine_combo"}),
            row({"ignore_top_pixels_spinbox"}),
            row({"preload_screenshot_toggle", "preload_toolbar_toggle", "preload_ocr_toggle", "preload_settings_toggle",
                 "preload_clipboard_toggle"}),
            row({"info_hide_on_drag_toggle"}),
            // The theme's apply sees that a number changed and sends the theme first, so the
            // clipboard window restyles once with the whole new look.
            row({"_clip_theme_name", "_clip_font_combo", "_clip_opacity_combo"}),
            // The interface theme before the rest of the look, which restyles over it.
            row({"_ui_theme_combo"}),
            row({"_ui_scale_combo"}),
            row({"_dialog_scale_combo"}),
            row({"theme_color"}),
            row({"mask_color"}),
            row({"_selection_border_combo"}),
            row({"_selection_handle_combo"}),
            row({"_selection_handle_size_combo"}),
            row({"_color_picker_style_combo"}),
        };
    }();
    return rows;
}

std::vector<SaveWriter> ordered_save_writers(std::vector<SaveWriter> writers, const std::vector<SaveRow>& rows)
{
    using Place = std::pair<int, int>;
    QHash<QString, Place> places;
    // One past the last row, used when the table has no row for writers bound by key; they then
    // share the place of unknown names.
    int by_key_row = int(rows.size());
    for (int r = 0; r < int(rows.size()); ++r) {
        // Inserting into a QHash replaces an earlier entry, so a name listed twice takes its last
        // place.
        for (int i = 0; i < rows[r].names.size(); ++i)
            places.insert(rows[r].names[i], {r, i});
        if (rows[r].bound_by_key)
            by_key_row = r;
    }
    // The name is looked up before the flag: with save_rows(), a writer named
    // ocr_release_when_idle keeps its own row even if it is bound by key. An unnamed one with the
    // flag gets {2, 0}, the third row.
    const auto place_of = [&](const SaveWriter& writer) -> Place {
        if (const auto it = places.constFind(writer.name); it != places.cend())
            return *it;
        return {writer.bound_by_key ? by_key_row : int(rows.size()), 0};
    };
    // Indices are sorted, not the writers, whose bindings are heavy to shift.
    std::vector<std::size_t> order(writers.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Worked out once per writer, so that the comparisons of the sort need no hash lookups.
    std::vector<Place> places_of(writers.size());
    for (std::size_t i = 0; i < writers.size(); ++i)
        places_of[i] = place_of(writers[i]);
    // Two unnamed writers bound by key both have {2, 0}, so the lower page goes first whatever the
    // sequences are, and within a page the lower sequence. Writers equal in all three keep the
    // order they came in.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(places_of[a], writers[a].page, writers[a].sequence) <
               std::tie(places_of[b], writers[b].page, writers[b].sequence);
    });
    std::vector<SaveWriter> ordered;
    ordered.reserve(writers.size());
    // The order holds each index exactly once, so no writer is moved from twice. This has to
    // follow the sort, whose comparison still reads page and sequence from the writers.
    for (std::size_t i : order)
        ordered.push_back(std::move(writers[i]));
    return ordered;
}

} // namespace velqa
