/*
 * Gives each tool a default round trip for its style: activation copies colour, width and opacity
 * from the settings store into the shared ToolContext, and deactivation writes them back under the
 * tool's name. With null settings both directions do nothing and the context keeps its values. The
 * free functions turn raw input, such as loose setting values and drag points, into values that
 * are ready to use.
 */
#include "canvas/tools/tool.h"

#include "canvas/variant_rules.h"
#include "settings/tool_settings_manager.h"

#include <QDebug>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace velqa {

void Tool::activate(ToolContext& ctx)
{
    if (ctx.settings)
        load_settings(ctx);
}

void Tool::deactivate(ToolContext& ctx)
{
    if (ctx.settings)
        save_settings(ctx);
}

void Tool::load_settings(ToolContext& ctx)
{
    if (!ctx.settings)
        return;
    const QString tool = name();
    const QColor color(ctx.settings->tool_value(tool, "color", QStringLiteral("#FF0000")).toString());
    if (color.isValid())
        ctx.color = color;
    // A stored 0, which is also what text that is no number converts to, leaves the context's
    // width alone. Other values are clamped: 150 becomes 99 with the default limits.
    const double width = ctx.settings->tool_value(tool, "stroke_width", 3).toDouble();
    if (width != 0)
        ctx.width = clamp_setting_number(width, min_size(), max_size());
    ctx.opacity = ctx.settings->tool_value(tool, "opacity", 1).toDouble();
}

void Tool::save_settings(ToolContext& ctx)
{
    if (!ctx.settings)
        return;
    const QVariantMap values = {
        {"color", ctx.color.name(QColor::HexRgb)}, {"stroke_width", ctx.width}, {"opacity", ctx.opacity}};
    ctx.settings->update_tool_settings(name(), values, true);
}

double clamp_setting_number(const QVariant& value, double min, double max)
{
    if (is_unset(value))
        return min;
    bool ok = false;
    const double number =
        value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    // NaN is caught here because the comparisons below cannot order it.
    if (!ok || std::isnan(number))
        return min;
    return std::max(std::min(number, max), min);
}

QColor color_with_opacity(const QColor& color, std::optional<double> opacity)
{
    QColor result = color;
    result.setAlphaF(std::clamp(opacity.value_or(1.0), 0.0, 1.0));
    return result;
}

QRectF shape_rect(QPointF start, QPointF end, bool square)
{
    QPointF delta = end - start;
    if (square) {
        // The longer side wins and each axis keeps its drag direction: from (10,10) to (4,30) the
        // delta (-6,20) becomes (-20,20), so the rectangle spans (-10,10) to (10,30).
        const double side = std::max(std::abs(delta.x()), std::abs(delta.y()));
        delta = QPointF(delta.x() < 0 ? -side : side, delta.y() < 0 ? -side : side);
    }
    return QRectF(start, start + delta).normalized();
}

bool shift_held()
{
    return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
}

int snap_angle(const ToolContext& ctx)
{
    return ctx.settings ? ctx.settings->shift_line_angle() : 45;
}

bool moved_enough(std::optional<QPointF> last, QPointF point)
{
    if (!last)
        return true;
    // The distance is the sum of both axes, so a step of (1, 0.5) counts and (1, 0) does not.
    return std::abs(point.x() - last->x()) + std::abs(point.y() - last->y()) >= 1.5;
}

QString debug_text(QPointF point)
{
    QString text;
    QDebug(&text).nospace() << point;
    return text;
}

} // namespace velqa
