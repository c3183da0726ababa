/*
 * Turns the user's list of colour formats into stored text and back, and renders a colour through
 * a format's pattern. Loading parses the JSON, falls back to the older single choice when nothing
 * usable is there, and ends in a complete list of the built-in formats. Both loading and saving
 * pass a user's list through normalize_color_formats(), which takes only name, order and switch
 * from it; the patterns come from the built-in list.
 */
#include "settings/color_formats.h"

#include "settings/tool_settings_manager.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <cmath>

namespace velqa {

namespace {

const QString kFormatsPath = QStringLiteral("app/magnifier_color_formats");

// Accepts more than true and false for the switch: a non-zero number or a non-empty text, array or
// object counts as on, so even the text "false" does. Null and a missing key count as off.
bool json_truth(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        return d != 0.0 || std::isnan(d);
    }
    case QJsonValue::String:
        return !value.toString().isEmpty();
    case QJsonValue::Array:
        return !value.toArray().isEmpty();
    case QJsonValue::Object:
        return !value.toObject().isEmpty();
    default:
        return false;
    }
}

// Broken JSON or a top level that is no array gives an empty list, which the caller takes as
// "nothing stored". The pattern stays empty here because normalisation fills it in.
QList<ColorFormat> parse_stored(const QString& text)
{
    QList<ColorFormat> parsed;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return parsed;
    for (const QJsonValue& element : document.array()) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        const QJsonValue name = object.value(QStringLiteral("name"));
        // An element without a text name is kept with an empty one, so it still makes the list
        // non-empty and keeps load_color_formats() from turning to the older setting.
        parsed.append({name.isString() ? name.toString() : QString(), {}, json_truth(object.value("enabled"))});
    }
    return parsed;
}

// The old setting named one format, so exactly that one is switched on: "hex" gives the built-in
// order with only "HEX" enabled. An unknown or empty id gives the defaults.
QList<ColorFormat> migrated_color_formats(const QString& old_id)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("rgb"), QStringLiteral("RGB")},
        {QStringLiteral("rgb_css"), QStringLiteral("CSS rgb()")},
        {QStringLiteral("hex"), QStringLiteral("HEX")},
        {QStringLiteral("hex_bare"), QStringLiteral("HEX without #")},
        {QStringLiteral("hsl_css"), QStringLiteral("CSS hsl()")},
    };
    const auto found = names.constFind(old_id);
    if (found == names.constEnd())
        return default_color_formats();
    QList<ColorFormat> list = builtin_color_formats();
    for (ColorFormat& format : list)
        format.enabled = format.name == *found;
    return normalize_color_formats(list);
}

// Half to even, as the interface's own rounding.
int percent(float fraction)
{
    // With the default rounding mode a fraction of 0.125 becomes 12.5 and then 12, where
    // std::round would give 13.
    return static_cast<int>(std::nearbyint(fraction * 100.0f));
}

} // namespace

// Replaces the placeholders one after another. The inserted texts are digits and hex letters
// without braces, so no replacement can create a new placeholder. For the colour 255, 128, 0 the
// pattern "#{hex}" gives "#FF8000".
QString ColorFormat::format_color(const QColor& color) const
{
    const QColor rgb = color.toRgb();
    const QColor hsl = color.toHsl();
    QString text = pattern;
    text.replace(QLatin1String("{r}"), QString::number(rgb.red()));
    text.replace(QLatin1String("{g}"), QString::number(rgb.green()));
    text.replace(QLatin1String("{b}"), QString::number(rgb.blue()));
    const QString hex = QStringLiteral("%1%2%3")
                            .arg(rgb.red(), 2, 16, QLatin1Char('0'))
                            .arg(rgb.green(), 2, 16, QLatin1Char('0'))
                            .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
                            .toUpper();
    text.replace(QLatin1String("{hex}"), hex);
    // Qt reports hue -1 for greys, which have none; they are written as 0.
    text.replace(QLatin1String("{h}"), QString::number(std::max(hsl.hslHue(), 0)));
    text.replace(QLatin1String("{s}"), QString::number(percent(hsl.hslSaturationF())));
    text.replace(QLatin1String("{l}"), QString::number(percent(hsl.lightnessF())));
    return text;
}

const QList<ColorFormat>& builtin_color_formats()
{
    return clipboard::DEFAULT_COLOR_FORMATS;
}

QList<ColorFormat> default_color_formats()
{
    QList<ColorFormat> list = builtin_color_formats();
    for (ColorFormat& format : list)
        format.enabled = format.name == QLatin1String("RGB") || format.name == QLatin1String("HEX");
    return list;
}

QList<ColorFormat> enabled_color_formats(const QList<ColorFormat>& formats)
{
    QList<ColorFormat> enabled;
    for (const ColorFormat& format : formats) {
        if (format.enabled)
            enabled.append(format);
    }
    return enabled;
}

// Walks the saved list for order and switches, then appends what it lacks. Saved as HEX on, an
// unknown name, HEX off, the result starts with HEX on: the unknown name is dropped and the first
// of two duplicates wins.
QList<ColorFormat> normalize_color_formats(const QList<ColorFormat>& formats)
{
    QList<ColorFormat> result;
    QSet<QString> taken;
    for (const ColorFormat& saved : formats) {
        for (const ColorFormat& builtin : builtin_color_formats()) {
            if (builtin.name != saved.name || taken.contains(saved.name))
                continue;
            result.append({builtin.name, builtin.pattern, saved.enabled});
            taken.insert(saved.name);
        }
    }
    for (const ColorFormat& builtin : builtin_color_formats()) {
        if (!taken.contains(builtin.name))
            result.append(builtin);
    }
    // Keeps at least one format enabled for the callers. first() needs a non-empty list, which
    // holds as long as there are built-in formats.
    if (enabled_color_formats(result).isEmpty())
        result.first().enabled = true;
    return result;
}

QList<ColorFormat> load_color_formats(const ToolSettingsManager* settings)
{
    if (!settings)
        return default_color_formats();
    const QString stored = settings->magnifier_color_formats();
    // A stored "[]" parses to an empty list and is treated like no stored value, so the older
    // choice is consulted then too.
    const QList<ColorFormat> parsed = stored.isEmpty() ? QList<ColorFormat>{} : parse_stored(stored);
    if (!parsed.isEmpty())
        return normalize_color_formats(parsed);
    return migrated_color_formats(settings->magnifier_color_copy_format());
}

QString color_formats_text(const QList<ColorFormat>& formats)
{
    QStringList objects;
    for (const ColorFormat& format : normalize_color_formats(formats)) {
        // A one-element array is the shortest way to Qt's escaping of one string literal.
        QString name = QString::fromUtf8(QJsonDocument(QJsonArray{format.name}).toJson(QJsonDocument::Compact));
        // Cuts the brackets off, so ["RGB"] becomes "RGB" with its quotes.
        name = name.mid(1, name.size() - 2);
        // Both texts go into one arg() call, which fills the places in a single pass; a "%2"
        // inside a name would stay as it is.
        objects.append(QStringLiteral("{\"name\": %1, \"enabled\": %2}")
                           .arg(name, format.enabled ? QStringLiteral("true") : QStringLiteral("false")));
    }
    return QLatin1Char('[') + objects.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Stores the normalised list, so the saved text names every built-in format even when the caller
// passes a partial one.
void save_color_formats(ToolSettingsManager* settings, const QList<ColorFormat>& formats)
{
    if (!settings)
        return;
    settings->store_value(kFormatsPath, color_formats_text(formats));
}

} // namespace velqa
