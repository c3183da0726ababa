#pragma once
// Words and tables shared by the input layer, the settings dialog and the welcome wizard:
// binding words, the in-app shortcut rows of the hotkey page, the watch names of the input hub
// and the key sets with which the settings pages save. Built before main, never changed.

#include "core/global_constants.h"
#include "settings/setting_keys.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <set>
#include <string_view>
#include <vector>

namespace velqa {

// Binding words
inline const QString MOUSE_BACK_WORD = QStringLiteral("mouseback");
inline const QString MOUSE_FORWARD_WORD = QStringLiteral("mouseforward");
inline const QString MOUSE_MIDDLE_WORD = QStringLiteral("mousemiddle");
inline const QStringList QUICK_CAPTURE_BUTTONS = {QStringLiteral("left"), QStringLiteral("middle"),
                                                  QStringLiteral("right"), QStringLiteral("x1"), QStringLiteral("x2")};
inline const QStringList QUICK_CAPTURE_MODIFIERS = {QStringLiteral("ctrl"), QStringLiteral("shift"),
                                                    QStringLiteral("alt"), QStringLiteral("win")};

// Modifier choices of the mouse-binding editor: global scope (quick capture) and in-app scopes.
inline const QStringList GLOBAL_MOUSE_MODIFIER_CHOICES = {
    QString(),
    QStringLiteral("win"),
    QStringLiteral("ctrl+win"),
    QStringLiteral("shift+win"),
    QStringLiteral("alt+win"),
    QStringLiteral("ctrl+alt"),
    QStringLiteral("ctrl+shift"),
    QStringLiteral("shift+alt"),
    QStringLiteral("ctrl"),
    QStringLiteral("shift"),
    QStringLiteral("alt"),
};
inline const QStringList INAPP_MOUSE_MODIFIER_CHOICES = {
    QString(),
    QStringLiteral("ctrl"),
    QStringLiteral("shift"),
    QStringLiteral("alt"),
    QStringLiteral("ctrl+shift"),
    QStringLiteral("ctrl+alt"),
    QStringLiteral("shift+alt"),
    QStringLiteral("ctrl+shift+alt"),
};

// One in-app shortcut row; id is also its settings key (stored at "inapp/" + id).
struct InAppKeySpec {
    QString id;
    const char* label;    // untranslated UTF-8, translated when shown
    QString default_keys; // the key's default; empty: no binding
};

// A row of the tables below. Every in-app shortcut is a key of the key table
// (settings/setting_keys.def), and its default is read from there rather than written twice.
inline InAppKeySpec inapp_key_row(const QString& id, const char* label)
{
    for (const SettingKeyRow& row : setting_key_rows()) {
        if (QLatin1String(row.key.data(), qsizetype(row.key.size())) == id) {
            const std::string_view keys = row.default_value.text;
            return {id, label, QString::fromUtf8(keys.data(), qsizetype(keys.size()))};
        }
    }
    return {id, label, QString()};
}

inline const std::vector<InAppKeySpec> PIN_INAPP_KEYS = {
    inapp_key_row(QStringLiteral("inapp_copy_pin"), "Copy Pinned Image"),
    inapp_key_row(QStringLiteral("inapp_copy_pin_text"), "Copy All Text"),
    inapp_key_row(QStringLiteral("inapp_pin_reset_size"), "Reset Size"),
    inapp_key_row(QStringLiteral("inapp_thumbnail"), "Toggle Thumbnail"),
    inapp_key_row(QStringLiteral("inapp_toggle_toolbar"), "Toggle Toolbar"),
    inapp_key_row(QStringLiteral("inapp_pin_hide_annotations"), "Hide Annotations"),
    inapp_key_row(QStringLiteral("inapp_pin_lock"), "Lock / Unlock Pin"),
    inapp_key_row(QStringLiteral("inapp_pin_text_mode"), "Pin as Text"),
    inapp_key_row(QStringLiteral("inapp_pin_text_selection"), "Toggle Text Selection"),
};

inline const QString INAPP_CLIPBOARD_QUICK_EDIT = QStringLiteral("inapp_clipboard_quick_edit");
inline const QString INAPP_CLIPBOARD_SEARCH = QStringLiteral("inapp_clipboard_search");
inline const QString INAPP_CLIPBOARD_EDIT_SAVE = QStringLiteral("inapp_clipboard_edit_save");
inline const QString INAPP_CLIPBOARD_EDIT_SAVE_PASTE = QStringLiteral("inapp_clipboard_edit_save_paste");
inline const QString INAPP_CLIPBOARD_EDIT_PASTE = QStringLiteral("inapp_clipboard_edit_paste");

inline const std::vector<InAppKeySpec> CLIPBOARD_QUICK_EDIT_KEYS = {
    inapp_key_row(INAPP_CLIPBOARD_QUICK_EDIT, "Quick Edit"),
};
inline const std::vector<InAppKeySpec> CLIPBOARD_SEARCH_KEYS = {
    inapp_key_row(INAPP_CLIPBOARD_SEARCH, "Search"),
};

// Watch names of the input hub
inline const QString GAME_MODE_WATCH_ID = QStringLiteral("game_mode");
inline const QString CLIPBOARD_FOREGROUND_WATCH_ID = QStringLiteral("clipboard");
inline const QString GIF_WHEEL_WATCH_ID = QStringLiteral("gif");
inline const QString LONG_SCREENSHOT_KEY_WATCH_ID = QStringLiteral("stitch");
// VK_LSHIFT, VK_RSHIFT
inline const std::vector<quint32> LONG_SCREENSHOT_WATCH_KEYS = {160, 161};

// Settings dialog
inline const QSet<QByteArray> SETTINGS_CHANGE_SIGNALS = {"textChanged",         "checkedChanged", "toggled",
                                                         "currentIndexChanged", "valueChanged",   "clicked"};

inline const std::set<QString> CLIPBOARD_PAGE_KEYS = {
    QStringLiteral("clipboard_open_position"),
    QStringLiteral("clipboard_group_bar_position"),
    QStringLiteral("clipboard_preserve_search"),
    QStringLiteral("clipboard_show_metadata"),
    QStringLiteral("clipboard_display_lines"),
    QStringLiteral("clipboard_image_size"),
    QStringLiteral("clipboard_hide_grouped_in_history"),
    QStringLiteral("clipboard_group_add_position"),
    QStringLiteral("clipboard_auto_paste"),
    QStringLiteral("clipboard_close_after_paste"),
    QStringLiteral("clipboard_move_to_top_on_paste"),
    QStringLiteral("clipboard_paste_with_html"),
    QStringLiteral("clipboard_multi_paste_order"),
    QStringLiteral("clipboard_multi_paste_keep_merged"),
    QStringLiteral("clipboard_record_private"),
};

inline const std::set<QString> PIN_PAGE_KEYS = {
    QStringLiteral("pin_default_opacity"),
    QStringLiteral("pin_rounded_corners"),
    QStringLiteral("pin_auto_border"),
    QStringLiteral("pin_hover_buttons"),
    QStringLiteral("pin_click_through_opacity"),
    QStringLiteral("pin_zoom_step"),
    QStringLiteral("pin_fine_zoom_step"),
    QStringLiteral("pin_opacity_step"),
    QStringLiteral("pin_zoom_anchor"),
    QStringLiteral("pin_border_resize"),
    QStringLiteral("pin_auto_shrink"),
    QStringLiteral("pin_lock_block_move"),
    QStringLiteral("pin_lock_block_click_close"),
    QStringLiteral("pin_lock_block_key_close"),
    QStringLiteral("pin_lock_hint"),
    QStringLiteral("pin_clipboard_image"),
    QStringLiteral("pin_clipboard_text"),
    QStringLiteral("pin_clipboard_file"),
    QStringLiteral("pin_text_formatting"),
    QStringLiteral("pin_point_out_repeats"),
    QStringLiteral("explorer_context_menu"),
};

inline const std::set<QString> SCREEN_ANNOTATION_PAGE_KEYS = {
    QStringLiteral("screen_annotation_start_tool"),
    QStringLiteral("screen_annotation_keep_drawings"),
    QStringLiteral("screen_annotation_toolbar_position"),
    QStringLiteral("screen_annotation_cursor_highlight"),
    QStringLiteral("screen_annotation_highlight_size"),
    QStringLiteral("screen_annotation_click_ripples"),
    QStringLiteral("screen_annotation_hide_toolbar_in_captures"),
};

inline const QString MANAGE_MODELS_ITEM = QStringLiteral("manage_models");
inline const QString PPOCR_MODEL_ITEM_PREFIX = QStringLiteral("ppocr_rust:");

// Welcome wizard
inline const QString DESKTOP_SHORTCUT_FILE_NAME = APP_NAME + QStringLiteral(".lnk");

} // namespace velqa
