#pragma once
// The pin's context menu as the product gives it, top to bottom, in one table: each row's text,
// the in-app key whose display it carries, and when it shows ("|" a separator, which shows by its
// own rule). The menu tests compare the whole menu a pin builds with the rows of this table its
// state shows, so a row moved, added or dropped fails them against this one table. A file pin's
// rows for its cards come before these from the cards themselves (tests/pin/content/pin_file_test.cpp).

#include "pin/toolbar/pin_context_menu.h"
#include "settings/setting_keys.h"

#include <QAction>
#include <QMenu>
#include <QString>
#include <QStringList>

#include <optional>

namespace velqa::test::pin_menu {

using Rule = bool (*)(const PinMenuState&);

struct ExpectedRow {
    // The English text, or "|" for a separator.
    const char* text;
    Rule shown;
    // The key whose display the text carries, and when it does (always without a rule).
    std::optional<SettingKeyId> key = std::nullopt;
    Rule key_shown = nullptr;
    // The text when it follows the state.
    QString (*text_of)(const PinMenuState&) = nullptr;
};

inline bool always(const PinMenuState&)
{
    return true;
}
inline const ExpectedRow ROWS[] = {
    // Each content kind's copies, then the output's.
    {"Copy text", [](const PinMenuState& s) { return s.text_pin; }, SettingKeyId::inapp_copy_pin},
    {"Copy plain text", [](const PinMenuState& s) { return s.text_pin; }},
    {"Copy image", [](const PinMenuState& s) { return s.text_pin; }},
    {"Copy animation", [](const PinMenuState& s) { return !s.text_pin && s.kind == 1; }, SettingKeyId::inapp_copy_pin},
    {"Copy current frame", [](const PinMenuState& s) { return !s.text_pin && s.kind == 1; }},
    {"Copy image", [](const PinMenuState& s) { return s.kind == 2; }, SettingKeyId::inapp_copy_pin,
     [](const PinMenuState& s) { return !s.has_selection; }},
    {"Copy", [](const PinMenuState& s) { return !s.text_pin && s.kind == 0; }, SettingKeyId::inapp_copy_pin},
    {"Save as", always, SettingKeyId::inapp_save},
    {"Quick save", [](const PinMenuState& s) { return !s.thumbnail; }, SettingKeyId::inapp_quick_save},
    {"Upload", [](const PinMenuState& s) { return s.kind != 2 && !s.thumbnail; }, SettingKeyId::inapp_upload},
    // An animation's playback.
    {"|", [](const PinMenuState& s) { return s.kind == 1; }},
    {"Pause", [](const PinMenuState& s) { return s.kind == 1; }, std::nullopt, nullptr,
     [](const PinMenuState& s) { return QString::fromLatin1(s.paused ? "Play" : "Pause"); }},
    {"Next frame", [](const PinMenuState& s) { return s.kind == 1; }},
    {"Previous frame", [](const PinMenuState& s) { return s.kind == 1; }},
    {"|", [](const PinMenuState& s) { return s.kind == 1; }},
    {"Faster", [](const PinMenuState& s) { return s.kind == 1; }},
    {"Slower", [](const PinMenuState& s) { return s.kind == 1; }},
    {"Normal speed", [](const PinMenuState& s) { return s.kind == 1; }},
    {"Speed: ", [](const PinMenuState& s) { return s.kind == 1; }},
    {"Frame: ", [](const PinMenuState& s) { return s.kind == 1; }},
    // The translation's.
    {"Translate (Text Recognition)",
     [](const PinMenuState& s) { return !s.thumbnail && s.kind == 0 && !s.translation_active; }, std::nullopt, nullptr,
     [](const PinMenuState& s) {
         return QString::fromLatin1(s.text_pin ? "Translate" : "Translate (Text Recognition)");
     }},
    {"Show original image", [](const PinMenuState& s) { return !s.thumbnail && s.kind == 0 && s.translation_active; },
     std::nullopt, nullptr,
     [](const PinMenuState& s) {
         return QString::fromLatin1(s.showing_untranslated ? "Show translation" : "Show original image");
     }},
    {"Stop translating",
     [](const PinMenuState& s) { return !s.thumbnail && s.kind == 0 && s.translation_active && s.translation_busy; }},
    {"Pin as text", [](const PinMenuState& s) { return !s.thumbnail && s.kind == 0 && !s.text_pin; },
     SettingKeyId::inapp_pin_text_mode},
    // The window's geometry and modes, and close.
    {"Reset size", [](const PinMenuState& s) { return !s.thumbnail; }, SettingKeyId::inapp_pin_reset_size},
    {"Image transform", [](const PinMenuState& s) { return !s.thumbnail && s.kind == 0 && !s.text_pin; }},
    {"|", always},
    {"Toolbar", [](const PinMenuState& s) { return !s.thumbnail && s.kind != 1; }, SettingKeyId::inapp_toggle_toolbar},
    {"Hide annotations", [](const PinMenuState& s) { return !s.thumbnail && s.kind != 1; },
     SettingKeyId::inapp_pin_hide_annotations},
    {"Always on top", always},
    {"Mouse click-through", always},
    {"Lock", always, SettingKeyId::inapp_pin_lock},
    {"Border", [](const PinMenuState& s) { return !s.thumbnail; }},
    {"Text selection", [](const PinMenuState& s) { return !s.thumbnail && s.kind == 0; },
     SettingKeyId::inapp_pin_text_selection},
    {"Keep text formatting", [](const PinMenuState& s) { return !s.thumbnail && s.has_rich_text; }},
    {"Thumbnail mode", always, SettingKeyId::inapp_thumbnail},
    {"|", always},
    {"Close", always, std::nullopt, nullptr,
     [](const PinMenuState& s) { return QString::fromLatin1(s.esc_closes ? "Close (ESC)" : "Close"); }},
};

// The "Image transform" submenu.
inline const QStringList TRANSFORMS = {"Rotate right",  "Rotate left", "Flip horizontal",
                                       "Flip vertical", "|",           "Reset transform"};

// The menu the state shows, "|" for a separator. The speed and the frame rows end where their
// figures start; with_keys appends each key's display as the menu does.
inline QStringList expected(const PinMenuState& state, bool with_keys = true)
{
    QStringList rows;
    for (const ExpectedRow& row : ROWS) {
        if (!row.shown(state))
            continue;
        QString text = row.text_of ? row.text_of(state) : QString::fromUtf8(row.text);
        if (with_keys && row.key && (!row.key_shown || row.key_shown(state)))
            text = pin_menu_label(text, *row.key);
        rows << text;
    }
    return rows;
}

// The rows of a built menu as expected gives them: the speed and frame rows cut before their
// figures.
inline QStringList built(const QMenu& menu)
{
    QStringList rows;
    for (const QAction* action : menu.actions()) {
        QString text = action->isSeparator() ? QStringLiteral("|") : action->text();
        for (const char* figured : {"Speed: ", "Frame: "})
            if (text.startsWith(QLatin1String(figured)))
                text = QString::fromLatin1(figured);
        rows << text;
    }
    return rows;
}

} // namespace velqa::test::pin_menu
