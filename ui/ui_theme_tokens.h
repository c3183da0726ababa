#pragma once
// The light and dark colour-token records every window draws from. Immutable once built;
// references to them may be kept for the life of the process.

#include <QMetaType>
#include <QString>

namespace velqa {

struct UIThemeTokens {
    int mode = 0; // 1 light, 2 dark
    QString accent;
    QString accent_hover;
    QString accent_pressed;
    QString accent_subtle;
    QString accent_fill;
    QString accent_fill_hover;
    QString accent_fill_pressed;
    QString accent_text;
    QString success;
    QString danger;
    QString danger_subtle;
    QString strong_stroke;
    QString text_on_accent = QStringLiteral("#FFFFFF");
    QString window_background;
    QString layer_fill;
    QString layer_stroke;
    QString card_fill;
    QString card_stroke;
    QString card_fill_secondary;
    QString surface_stroke;
    QString text_primary;
    QString text_secondary;
    QString text_disabled;
    QString control_fill;
    QString control_fill_hover;
    QString control_fill_pressed;
    QString control_stroke;
    QString control_stroke_secondary;
    QString subtle_fill_hover;
    QString divider;
    QString subtle_fill_pressed;
    QString flyout_fill;
    QString flyout_item_hover;

    void fill_accent(int mode);
    static UIThemeTokens make_light();
    static UIThemeTokens make_dark();
    static const UIThemeTokens& light();
    static const UIThemeTokens& dark();
};

} // namespace velqa

Q_DECLARE_METATYPE(velqa::UIThemeTokens)
