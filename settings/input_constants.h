#pragma once
// Words and tables shared by the input layer, the settings dialog and the welcome wizard:
// binding words, the watch names of the input hub and the key sets with which the settings pages
// save. Built before main, never changed. The in-app shortcuts the hotkey page offers are the
// windows' command rows (input/command.h).

#include "core/global_constants.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <set>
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
