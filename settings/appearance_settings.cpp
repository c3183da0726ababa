/*
 * Holds the process-wide look values in memory and keeps them in step with the settings store.
 * attach() sets the store and calls load(), which checks every stored value before it reaches a
 * field. The setters apply the same kind of check, update the field first and then write the
 * accepted value, so memory and store agree on it. Without a store, load() does nothing and the
 * setters change memory alone.
 */
#include "settings/appearance_settings.h"

#include "settings/tool_settings_manager.h"

#include <QStringList>
#include <algorithm>

#include <cmath>
#include <limits>

namespace velqa {

namespace {

// The member initialiser in the header repeats this 4, so the two have to change together.
constexpr int DEFAULT_BORDER_WIDTH = 4;
// The mask's opacity out of 255. It is never stored: load() and set_mask_color() both put it back,
// and default_mask_color() in the header repeats the number.
constexpr int MASK_ALPHA = 120;

const QStringList& handle_styles()
{
    static const QStringList styles = {QStringLiteral("all"), QStringLiteral("corners"), QStringLiteral("none")};
    return styles;
}

const QStringList& handle_sizes()
{
    static const QStringList sizes = {QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")};
    return sizes;
}

struct HandleMetrics {
    int side;
    int ring;
};

// Any size other than "medium" and "large" gets the small metrics, so an unexpected text still
// yields a drawable handle.
HandleMetrics metrics_for(const QString& size)
{
    if (size == QLatin1String("medium"))
        return {14, 3};
    if (size == QLatin1String("large"))
        return {18, 4};
    return {10, 2};
}

// Text that is no whole number, such as "abc", and numbers outside 0 to 255 are refused, and out
// then keeps its earlier value.
bool component_in_range(const QVariant& value, int& out)
{
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < 0 || number > 255)
        return false;
    out = static_cast<int>(number);
    return true;
}

} // namespace

AppearanceSettings& AppearanceSettings::instance()
{
    static AppearanceSettings appearance;
    return appearance;
}

void AppearanceSettings::attach(ToolSettingsManager* store)
{
    settings = store;
    load();
}

void AppearanceSettings::load()
{
    if (!settings)
        return;
    // Empty or unparsable text leaves the colour already in the field, which at start-up is the
    // header's default.
    const QString theme = settings->value(QStringLiteral("theme_color")).toString();
    if (!theme.isEmpty()) {
        const QColor parsed = QColor::fromString(theme);
        if (parsed.isValid())
            theme_color = parsed;
    }
    int red = 0;
    int green = 0;
    int blue = 0;
    // The stored texts themselves: one component out of range gives the whole default colour,
    // never a mix of what was written and a default.
    const auto stored = [this](const char* key) {
        return settings->read_path(ToolSettingsManager::storage_path(QString::fromLatin1(key)), 0);
    };
    // The chain stops at the first bad component and leaves the rest at 0. That does no harm,
    // because the three numbers are used only when all of them passed.
    const bool in_range = component_in_range(stored("mask_color_b"), blue) &&
                          component_in_range(stored("mask_color_g"), green) &&
                          component_in_range(stored("mask_color_r"), red);
    // An invalid colour would paint opaque black over the whole desktop: keep the default instead.
    mask_color = in_range ? QColor(red, green, blue, MASK_ALPHA) : default_mask_color();
    selection_border_width = border_width_from(settings->value(QStringLiteral("selection_border_width")));
    // An unknown stored style or size keeps the field's present value, whereas the setters replace
    // an unknown one with "all" or "small".
    const QString style = settings->value(QStringLiteral("selection_handle_style")).toString();
    if (handle_styles().contains(style))
        selection_handle_style = style;
    const QString size = settings->value(QStringLiteral("selection_handle_size")).toString();
    if (handle_sizes().contains(size))
        selection_handle_size = size;
}

int AppearanceSettings::handle_size_px() const
{
    return metrics_for(selection_handle_size).side;
}

int AppearanceSettings::handle_border_px() const
{
    return metrics_for(selection_handle_size).ring;
}

// Real numbers lose their fraction and everything else is read as decimal text, then the result is
// clamped. So 6.9 gives 6, "25" gives 10 and 0 gives 1, but the text "6.5" is no integer and gives
// 4.
int AppearanceSettings::border_width_from(const QVariant& value)
{
    const int type = value.metaType().id();
    qlonglong number = 0;
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double real = value.toDouble();
        if (!std::isfinite(real))
            return DEFAULT_BORDER_WIDTH;
        // The range test has to come before the cast, since converting a double that does not fit
        // the integer type is undefined. A huge value such as 3e9 therefore gives the default 4,
        // not the upper limit 10.
        const double truncated = std::trunc(real);
        if (truncated < std::numeric_limits<int>::min() || truncated > std::numeric_limits<int>::max())
            return DEFAULT_BORDER_WIDTH;
        number = static_cast<qlonglong>(truncated);
    } else {
        bool ok = false;
        const int parsed = value.toString().trimmed().toInt(&ok, 10);
        if (!ok)
            return DEFAULT_BORDER_WIDTH;
        number = parsed;
    }
    return static_cast<int>(std::clamp<qlonglong>(number, 1, 10));
}

void AppearanceSettings::set_theme_color(const QColor& color)
{
    theme_color = color;
    if (settings)
        settings->set_value(QStringLiteral("theme_color"), color.name(QColor::HexRgb));
}

// The alpha of the given colour is ignored; the stored form has only the three components.
void AppearanceSettings::set_mask_color(const QColor& color)
{
    mask_color = QColor(color.red(), color.green(), color.blue(), MASK_ALPHA);
    if (!settings)
        return;
    settings->set_value(QStringLiteral("mask_color_r"), color.red());
    settings->set_value(QStringLiteral("mask_color_g"), color.green());
    settings->set_value(QStringLiteral("mask_color_b"), color.blue());
}

void AppearanceSettings::set_selection_border_width(const QVariant& value)
{
    // The clamped width is what gets stored: a request for 25 writes 10.
    selection_border_width = border_width_from(value);
    if (settings)
        settings->set_value(QStringLiteral("selection_border_width"), selection_border_width);
}

void AppearanceSettings::set_selection_handle_style(const QString& style)
{
    selection_handle_style = handle_styles().contains(style) ? style : QStringLiteral("all");
    if (settings)
        settings->set_value(QStringLiteral("selection_handle_style"), selection_handle_style);
}

void AppearanceSettings::set_selection_handle_size(const QString& size)
{
    selection_handle_size = handle_sizes().contains(size) ? size : QStringLiteral("small");
    if (settings)
        settings->set_value(QStringLiteral("selection_handle_size"), selection_handle_size);
}

} // namespace velqa
