#pragma once
// A colour as the text the colour dialog shows and reads back: Hex, RGB, HSV or HSL.

#include <QColor>
#include <QString>

namespace velqa {

// The values are what the format combo keeps as item data; its item order differs.
enum class ColorTextFormat { Hex = 0, Rgb = 1, Hsl = 2, Hsv = 3 };

struct ColorParseResult {
    QColor color;
    bool has_alpha = false; // only for eight hex digits
    bool valid = false;
};

// fallback_hue (0..1) stands in for the hue of greys, which have none.
QString format_color_text(const QColor& color, ColorTextFormat format, double fallback_hue);
ColorParseResult parse_color_text(ColorTextFormat format, const QString& text);

} // namespace velqa
