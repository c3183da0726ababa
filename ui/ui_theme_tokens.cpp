/*
 * Builds the light and the dark token record from one table plus a set of accent colours common to
 * both. make_variant fills a fresh record, and light() and dark() each keep one such record for
 * the whole process, which is what the theme manager hands out.
 */
#include "ui/ui_theme_tokens.h"

namespace velqa {
namespace {

// One row per token that differs between the variants: field, light, dark.
struct TokenRow {
    // A pointer to member, so that one loop can fill fields of the struct chosen by the table.
    QString UIThemeTokens::*field;
    const char* light;
    const char* dark;
};

// A new token that differs by theme needs a field in the struct and a row here; without a row it
// keeps its default, an empty string for most fields. Values are text, either #RRGGBB or rgba()
// with an alpha from 0 to 1, and have to be parsed before use as a QColor.
const TokenRow kTokenRows[] = {
    {&UIThemeTokens::accent_subtle, "#DFE8EF", "#31404C"},
    {&UIThemeTokens::accent_text, "#465E73", "#B9CCDD"},
    {&UIThemeTokens::success, "#3E9B63", "#4FAE74"},
    {&UIThemeTokens::danger, "#CF4F4B", "#E0605B"},
    {&UIThemeTokens::danger_subtle, "#FBECEB", "rgba(224, 96, 91, 0.14)"},
    {&UIThemeTokens::strong_stroke, "#C2C2C2", "#5F5F5F"},
    {&UIThemeTokens::text_on_accent, "#FFFFFF", "#FFFFFF"},
    {&UIThemeTokens::window_background, "#F3F3F3", "#202020"},
    {&UIThemeTokens::layer_fill, "rgba(255, 255, 255, 0.5)", "rgba(58, 58, 58, 0.3)"},
    {&UIThemeTokens::layer_stroke, "rgba(0, 0, 0, 0.0578)", "rgba(0, 0, 0, 0.3)"},
    {&UIThemeTokens::card_fill, "rgba(255, 255, 255, 0.7)", "rgba(255, 255, 255, 0.051)"},
    {&UIThemeTokens::card_stroke, "rgba(0, 0, 0, 0.0578)", "rgba(0, 0, 0, 0.1)"},
    {&UIThemeTokens::card_fill_secondary, "rgba(246, 246, 246, 0.5)", "rgba(255, 255, 255, 0.03)"},
    {&UIThemeTokens::surface_stroke, "#D5D5D5", "#404040"},
    {&UIThemeTokens::text_primary, "rgba(0, 0, 0, 0.894)", "#FFFFFF"},
    {&UIThemeTokens::text_secondary, "rgba(0, 0, 0, 0.606)", "rgba(255, 255, 255, 0.786)"},
    {&UIThemeTokens::text_disabled, "rgba(0, 0, 0, 0.361)", "rgba(255, 255, 255, 0.363)"},
    {&UIThemeTokens::control_fill, "rgba(255, 255, 255, 0.7)", "rgba(255, 255, 255, 0.0605)"},
    {&UIThemeTokens::control_fill_hover, "rgba(249, 249, 249, 0.5)", "rgba(255, 255, 255, 0.0837)"},
    {&UIThemeTokens::control_fill_pressed, "rgba(249, 249, 249, 0.3)", "rgba(255, 255, 255, 0.0326)"},
    {&UIThemeTokens::control_stroke, "rgba(0, 0, 0, 0.0578)", "rgba(255, 255, 255, 0.0698)"},
    {&UIThemeTokens::control_stroke_secondary, "rgba(0, 0, 0, 0.162)", "rgba(255, 255, 255, 0.0698)"},
    {&UIThemeTokens::subtle_fill_hover, "rgba(0, 0, 0, 0.037)", "rgba(255, 255, 255, 0.061)"},
    {&UIThemeTokens::divider, "rgba(0, 0, 0, 0.0578)", "rgba(255, 255, 255, 0.0837)"},
    {&UIThemeTokens::subtle_fill_pressed, "rgba(0, 0, 0, 0.024)", "rgba(255, 255, 255, 0.03)"},
    {&UIThemeTokens::flyout_fill, "#FFFFFF", "#2C2C2C"},
    {&UIThemeTokens::flyout_item_hover, "#F0F0F0", "#383838"},
};

// Mode 2 reads the dark column, any other value the light one: window_background becomes "#202020"
// for 2 and "#F3F3F3" for 1.
UIThemeTokens make_variant(int mode)
{
    UIThemeTokens tokens;
    // Also records the mode in the token set. The table has no rows for the six accents set here,
    // so the loop does not overwrite them.
    tokens.fill_accent(mode);
    for (const TokenRow& row : kTokenRows)
        tokens.*row.field = QString::fromLatin1(mode == 2 ? row.dark : row.light);
    return tokens;
}

} // namespace

// The mode is stored but does not affect the colours. The accent tones that do vary by theme,
// accent_subtle and accent_text, come from the table.
void UIThemeTokens::fill_accent(int mode_)
{
    mode = mode_;
    accent = QStringLiteral("#6F8FAB");
    accent_hover = QStringLiteral("#627F99");
    accent_pressed = QStringLiteral("#526D85");
    accent_fill = QStringLiteral("#58748D");
    accent_fill_hover = QStringLiteral("#4F6A82");
    accent_fill_pressed = QStringLiteral("#465E73");
}

UIThemeTokens UIThemeTokens::make_light()
{
    return make_variant(1);
}

UIThemeTokens UIThemeTokens::make_dark()
{
    return make_variant(2);
}

const UIThemeTokens& UIThemeTokens::light()
{
    // Built on the first call, and C++ guarantees that this happens once even with concurrent
    // callers. Later calls return the same object, whereas make_light() builds a new one each
    // time.
    static const UIThemeTokens tokens = make_light();
    return tokens;
}

const UIThemeTokens& UIThemeTokens::dark()
{
    static const UIThemeTokens tokens = make_dark();
    return tokens;
}

} // namespace velqa
