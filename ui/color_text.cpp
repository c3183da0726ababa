/*
 * Reads and mixes colour texts, applies style sheets without needless resets, and holds the two
 * built-in palettes. set_class_style_sheet() wraps a body in a selector for the widget's class and
 * passes it on to set_style_sheet_if_changed(), which compares before it sets. The palettes are
 * function-local statics that for_theme() picks between.
 */
#include "ui/color_text.h"

#include <QWidget>

namespace velqa {
namespace {

// A missing or unreadable channel counts as 0, so "rgb(10, x)" reads as 10, 0, 0. Decimal whole
// numbers are expected: "12.5" is unreadable as well.
int channel_of(const QStringList& parts, int index)
{
    if (index >= parts.size())
        return 0;
    bool ok = false;
    const int value = parts.at(index).trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

// The rgb forms are matched in lower case and parsed here; other text goes to QColor::fromString,
// which also knows colour names. "rgba(63, 140, 255, 0.16)" gives alpha 41 of 255, while a channel
// of 256 gives an invalid colour.
QColor parse_color(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1String("rgba(")) && !trimmed.startsWith(QLatin1String("rgb(")))
        return QColor::fromString(trimmed);
    QString inner = trimmed.mid(trimmed.indexOf(QLatin1Char('(')) + 1);
    // Relies on the trimming above, which leaves the closing parenthesis as the last character.
    inner.chop(1);
    const QStringList parts = inner.split(QLatin1Char(','), Qt::KeepEmptyParts);
    const int red = channel_of(parts, 0);
    const int green = channel_of(parts, 1);
    const int blue = channel_of(parts, 2);
    for (int value : {red, green, blue})
        if (value < 0 || value > 255)
            return {};
    QColor color(red, green, blue);
    // The fourth part is a fraction from 0 to 1, not a byte; unreadable text there gives 0, fully
    // transparent. With three parts the colour stays opaque.
    if (parts.size() == 4)
        color.setAlphaF(static_cast<float>(parts.at(3).trimmed().toDouble()));
    return color;
}

QColor blend_colors(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    // Weights each channel by top's alpha: white at alpha 0.25 over black gives 0.25 in red, green
    // and blue.
    const auto mix = [a](double t, double b) { return b * (1.0 - a) + t * a; };
    QColor out;
    out.setRgbF(static_cast<float>(mix(top.redF(), bottom.redF())),
                static_cast<float>(mix(top.greenF(), bottom.greenF())),
                static_cast<float>(mix(top.blueF(), bottom.blueF())), 1.0f);
    return out;
}

QString class_selector_name(const char* class_name)
{
    // A colon in a Qt style-sheet selector introduces a state or sub-control, so "::" can't stand
    // in a class name there.
    return QString::fromLatin1(class_name).replace(QLatin1String("::"), QLatin1String("--"));
}

void set_style_sheet_if_changed(QWidget* widget, const QString& sheet)
{
    if (!widget)
        return;
    const QString current = widget->styleSheet();
    // Setting a sheet makes Qt restyle the widget and its children even when the text is the same,
    // so an equal one is dropped here.
    if (current.size() == sheet.size() && current == sheet)
        return;
    widget->setStyleSheet(sheet);
}

// The leading dot makes the selector match this exact class and not its subclasses; children of
// the same class match too. The class name is the one the meta-object reports at run time.
void set_class_style_sheet(QWidget* widget, const QString& body)
{
    if (!widget)
        return;
    const QString sheet =
        QStringLiteral(".%1 { %2 }").arg(class_selector_name(widget->metaObject()->className()), body);
    set_style_sheet_if_changed(widget, sheet);
}

const DashboardPalette& DashboardPalette::dark()
{
    // Values are matched to the fields by position, so a new field needs its value at the same
    // place in both palettes. The static lives until the program ends, so a pointer to it can be
    // kept. The QColor fills repeat the rgba texts with alpha as a byte: 0.22 becomes 56 and 0.34
    // becomes 87.
    static const DashboardPalette palette{"#45474e",
                                          "#2c2d33",
                                          "#555860",
                                          "#f4f6f9",
                                          "#9aa1ae",
                                          "#686d79",
                                          "#3f8cff",
                                          "#62a2ff",
                                          "rgba(63, 140, 255, 0.16)",
                                          "rgba(125, 132, 148, 0.22)",
                                          "rgba(125, 132, 148, 0.34)",
                                          QColor(125, 132, 148, 56),
                                          QColor(125, 132, 148, 87),
                                          "#ff5449",
                                          "#35d06a",
                                          "#ffffff",
                                          "#6689bb",
                                          "#4d4f56",
                                          "#41434a",
                                          QColor(63, 140, 255, 41)};
    return palette;
}

const DashboardPalette& DashboardPalette::light()
{
    // The same field order as dark(); here the fill alphas 0.15 and 0.25 become 38 and 64.
    static const DashboardPalette palette{"#f5f5f7",
                                          "#ffffff",
                                          "#ffffff",
                                          "#1d1d1f",
                                          "#73737a",
                                          "#9999a1",
                                          "#007aff",
                                          "#218cff",
                                          "rgba(0, 122, 255, 0.12)",
                                          "rgba(120, 120, 128, 0.15)",
                                          "rgba(120, 120, 128, 0.25)",
                                          QColor(120, 120, 128, 38),
                                          QColor(120, 120, 128, 64),
                                          "#ff3b30",
                                          "#34c759",
                                          "#ffffff",
                                          "#6689bb",
                                          "#f5f5f7",
                                          "#f5f5f7",
                                          QColor(0, 122, 255, 41)};
    return palette;
}

const DashboardPalette& DashboardPalette::for_theme(const QString& theme)
{
    return theme == QLatin1String("light") ? light() : dark();
}

} // namespace velqa
