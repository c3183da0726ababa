#include "toolbar/color_text_format.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

int hue_degrees(int hue, double fallback_hue)
{
    if (hue >= 0)
        return hue;
    return int(std::lround(std::clamp(fallback_hue, 0.0, 1.0) * 360)) % 360;
}

QString three_part_text(int hue, double second, double third)
{
    return QStringLiteral("%1, %2%, %3%").arg(hue).arg(std::lround(second * 100)).arg(std::lround(third * 100));
}

ColorParseResult parse_hex(QString text)
{
    if (text.startsWith(QLatin1Char('#')))
        text.remove(0, 1);
    static const QRegularExpression hex_digits(QStringLiteral("^[0-9A-Fa-f]+$"));
    if (!hex_digits.match(text).hasMatch())
        return {};
    if (text.size() == 3)
        text = QStringLiteral("%1%1%2%2%3%3").arg(text[0]).arg(text[1]).arg(text[2]);
    if (text.size() != 6 && text.size() != 8)
        return {};
    ColorParseResult result;
    const uint rgb = text.left(6).toUInt(nullptr, 16);
    result.color = QColor(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
    if (text.size() == 8) {
        result.color.setAlpha(text.mid(6).toInt(nullptr, 16));
        result.has_alpha = true;
    }
    result.valid = true;
    return result;
}

ColorParseResult parse_components(ColorTextFormat format, const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return {};
    double values[3];
    const double limits[3] = {format == ColorTextFormat::Rgb ? 255.0 : 360.0,
                              format == ColorTextFormat::Rgb ? 255.0 : 100.0,
                              format == ColorTextFormat::Rgb ? 255.0 : 100.0};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].toDouble(&ok);
        if (!ok || !std::isfinite(values[i]) || values[i] < 0 || values[i] > limits[i])
            return {};
    }
    ColorParseResult result;
    result.valid = true;
    if (format == ColorTextFormat::Rgb) {
        result.color = QColor(int(std::lround(values[0])), int(std::lround(values[1])), int(std::lround(values[2])));
        return result;
    }
    const double hue = std::fmod(values[0], 360.0) / 360.0;
    const QColor color = format == ColorTextFormat::Hsl ? QColor::fromHslF(hue, values[1] / 100, values[2] / 100, 1)
                                                        : QColor::fromHsvF(hue, values[1] / 100, values[2] / 100, 1);
    result.color = color.toRgb();
    result.color = QColor(result.color.red(), result.color.green(), result.color.blue(), result.color.alpha());
    return result;
}

} // namespace

QString format_color_text(const QColor& color, ColorTextFormat format, double fallback_hue)
{
    switch (format) {
    case ColorTextFormat::Hex:
        return color.name();
    case ColorTextFormat::Rgb:
        return QStringLiteral("%1, %2, %3").arg(color.red()).arg(color.green()).arg(color.blue());
    case ColorTextFormat::Hsv:
        return three_part_text(hue_degrees(color.hsvHue(), fallback_hue), color.hsvSaturationF(), color.valueF());
    case ColorTextFormat::Hsl:
        return three_part_text(hue_degrees(color.hslHue(), fallback_hue), color.hslSaturationF(), color.lightnessF());
    }
    return {};
}

ColorParseResult parse_color_text(ColorTextFormat format, const QString& text)
{
    if (format == ColorTextFormat::Hex)
        return parse_hex(text);
    return parse_components(format, text);
}

} // namespace velqa
