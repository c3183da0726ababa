#pragma once
// Colour texts as the theme keeps them ("#RRGGBB" or "rgba(r, g, b, a)"), the style-sheet
// setters every themed widget uses, and the translation windows' own palette pair.
// GUI thread, except the palettes, which are built once and read anywhere.

#include <QColor>
#include <QString>

class QWidget;

namespace velqa {

// Never fails loudly: text it cannot read gives an invalid colour.
QColor parse_color(const QString& text);
// top composited onto bottom as an opaque colour; bottom's own alpha is ignored.
QColor blend_colors(const QColor& top, const QColor& bottom);
// ".<class> { body }" with the class's "::" written as "--", set only when it differs.
void set_class_style_sheet(QWidget* widget, const QString& body);
void set_style_sheet_if_changed(QWidget* widget, const QString& sheet);
// The class-selector form of a meta-object class name: "velqa::PushButton" -> "velqa--PushButton".
QString class_selector_name(const char* class_name);

struct DashboardPalette {
    QString surface;
    QString field;
    QString surface_strong;
    QString text;
    QString text_2;
    QString text_3;
    QString accent;
    QString accent_hover;
    QString accent_tint;
    QString fill;
    QString fill_hover;
    QColor fill_color;
    QColor fill_hover_color;
    QString danger;
    QString green;
    QString on_accent;
    QString accent_alt;
    QString gradient_top;
    QString gradient_bottom;
    QColor accent_tint_color;

    static const DashboardPalette& dark();
    static const DashboardPalette& light();
    // The translation windows' choice: light only for exactly "light".
    static const DashboardPalette& for_theme(const QString& theme);
};

} // namespace velqa
