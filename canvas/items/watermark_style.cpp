/*
 * Turns loosely typed settings into a valid WatermarkStyle, works out where copies of the text go,
 * and paints them. A map passes through watermark_style_from_map, which swaps unusable values for
 * defaults and limits the numbers, so the geometry can count on those ranges. render_watermark
 * then drives the drawing: it measures the text as one block, asks the anchored, tiled or diamond
 * layout for block centres, and draws the block at each of them. The anchor table feeds both the
 * accepted layout names and the placement, so the two stay in step.
 */
#include "canvas/items/watermark_style.h"

#include "canvas/variant_rules.h"
#include "core/environment.h"
#include "settings/tool_settings.h"
#include "settings/tool_settings_manager.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velqa {

namespace {

// fx and fy are fractions of the free space left of and above the block: 0 puts it at the left or
// top margin, 1 at the right or bottom one.
struct Anchor {
    const char* name;
    double fx;
    double fy;
};

constexpr Anchor kAnchors[] = {
    {"center", 0.5, 0.5},  {"top_left", 0, 0}, {"top", 0.5, 0},        {"top_right", 1, 0},
    {"bottom_left", 0, 1}, {"bottom", 0.5, 1}, {"bottom_right", 1, 1},
};

const Anchor* find_anchor(const QString& layout)
{
    for (const Anchor& anchor : kAnchors) {
        if (layout == QLatin1String(anchor.name))
            return &anchor;
    }
    return nullptr;
}

// Strings are parsed and other types converted; unset values, failed conversions, NaN and
// infinities give nullopt, so callers can clamp and cast the result without further checks.
std::optional<double> number_of(const QVariant& value)
{
    if (is_unset(value))
        return std::nullopt;
    bool ok = false;
    const double number = value.typeId() == QMetaType::QString ? value.toString().toDouble(&ok) : value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

int rounded_in(const QVariant& value, int fallback, int low, int high)
{
    const std::optional<double> number = number_of(value);
    if (!number)
        return fallback;
    // Clamping happens in double before the cast, so a huge input cannot overflow int. For
    // font_size, 24.5 becomes 24, 25.5 becomes 26 and 200 becomes 96.
    return static_cast<int>(std::clamp(std::nearbyint(*number), double(low), double(high))); // halves to even
}

QString member_or(const QVariant& value, const QStringList& allowed, const QString& fallback)
{
    if (is_unset(value))
        return fallback;
    const QString text = value.toString();
    return allowed.contains(text) ? text : fallback;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// The area to lay tiles over: the visible part of the target, or all of it.
std::optional<QRectF> tiling_area(const QRectF& target, const QRectF& visible)
{
    if (target.width() <= 0 || target.height() <= 0)
        return std::nullopt;
    // A visible rectangle with zero width and height means no restriction. One that merely misses
    // the target gives an empty intersection, and so no tiles.
    const QRectF area = visible.width() == 0 && visible.height() == 0 ? target : target.intersected(visible);
    if (area.width() <= 0 || area.height() <= 0)
        return std::nullopt;
    return area;
}

} // namespace

WatermarkTextBlock::WatermarkTextBlock(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        line_widths.push_back(metrics.horizontalAdvance(line));
        width = std::max(width, line_widths.back());
    }
    line_spacing = metrics.lineSpacing();
    ascent = metrics.ascent();
    // The last line adds no leading below it: with a font height of 28 and a line spacing of 30,
    // three lines are 28 + 2 * 30 = 88 high. An empty text still counts as one line, because split
    // returns one empty string.
    height = metrics.height() + (lines.size() - 1) * line_spacing;
}

WatermarkStyle default_watermark_style()
{
    return {};
}

// Built once, on first use. A name added to kAnchors becomes a valid layout here and is found by
// find_anchor without further changes.
const QStringList& watermark_layouts()
{
    static const QStringList layouts = [] {
        QStringList list{QStringLiteral("tile"), QStringLiteral("diamond")};
        for (const Anchor& anchor : kAnchors)
            list << QString::fromLatin1(anchor.name);
        return list;
    }();
    return layouts;
}

const QStringList& watermark_line_styles()
{
    static const QStringList styles{QStringLiteral("none"), QStringLiteral("solid"), QStringLiteral("dash")};
    return styles;
}

QVariantMap watermark_style_to_map(const WatermarkStyle& style)
{
    return {
        {"color", style.color},
        {"font_size", style.font_size},
        {"opacity", style.opacity},
        {"layout", style.layout},
        {"spacing", style.spacing},
        {"angle", style.angle},
        {"font_family", style.font_family},
        {"diamond_angle", style.diamond_angle},
        {"line_style", style.line_style},
    };
}

// Starts from the defaults and overwrites only what is usable, so a missing or bad entry costs
// that one field and never the whole style. Keys it does not know are ignored.
WatermarkStyle watermark_style_from_map(const QVariantMap& map)
{
    WatermarkStyle style;
    if (const QVariant value = map.value("color"); !is_unset(value)) {
        const QColor color(value.toString());
        // HexRgb drops any alpha in the given colour; transparency comes from opacity alone.
        if (color.isValid())
            style.color = color.name(QColor::HexRgb);
    }
    style.font_size = rounded_in(map.value("font_size"), style.font_size, 8, 96);
    if (const std::optional<double> opacity = number_of(map.value("opacity")))
        style.opacity = std::clamp(*opacity, 0.0, 1.0);
    style.layout = member_or(map.value("layout"), watermark_layouts(), style.layout);
    style.spacing = rounded_in(map.value("spacing"), style.spacing, 0, 100);
    style.angle = rounded_in(map.value("angle"), style.angle, -90, 90);
    if (const QVariant family = map.value("font_family"); !is_unset(family))
        style.font_family = family.toString();
    style.diamond_angle = rounded_in(map.value("diamond_angle"), style.diamond_angle, -90, 90);
    style.line_style = member_or(map.value("line_style"), watermark_line_styles(), style.line_style);
    return style;
}

// Changes overwrite the base in map form and the result is validated afterwards. A change with an
// unusable value therefore ends as the built-in default, not as the base's value.
WatermarkStyle merge_watermark_style(const WatermarkStyle& base, const QVariantMap& changes)
{
    QVariantMap map = watermark_style_to_map(base);
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return watermark_style_from_map(map);
}

WatermarkStyle load_watermark_style(ToolSettingsManager* settings)
{
    if (!settings)
        return default_watermark_style();
    QVariantMap map = watermark_style_to_map(default_watermark_style());
    if (ToolSettings* record = settings->find_tool_settings(QStringLiteral("watermark"))) {
        // Walks the style's own keys, so other values in the record are left out. keys() is a
        // separate list, which allows inserting into the map during the loop.
        for (const QString& key : map.keys()) {
            const QVariant value = record->value(key);
            if (value.isValid())
                map.insert(key, value);
        }
    }
    return watermark_style_from_map(map);
}

QFont watermark_font(const WatermarkStyle& style)
{
    QFont font = tool_font(style.font_family.isEmpty() ? default_font_family() : style.font_family);
    font.setItalic(false);
    // The size is in pixels, the same unit in which the layouts derive gaps and margins from
    // font_size.
    font.setPixelSize(style.font_size);
    return font;
}

std::vector<WatermarkPlacement> watermark_placements(const QRectF& target, const QSizeF& block,
                                                     const WatermarkStyle& style, const QRectF& visible)
{
    if (target.width() <= 0 || target.height() <= 0)
        return {};
    const double bw = block.width();
    const double bh = block.height();
    // Anchored layouts give a single upright block and use neither angle nor visible. Any layout
    // name without an anchor falls through to the tiling below.
    if (const Anchor* anchor = find_anchor(style.layout)) {
        const double m = 0.6 * style.font_size;
        const double fw = target.width() - 2 * m - bw;
        const double fh = target.height() - 2 * m - bh;
        // The margin is 0.6 of the font size. For a 400 wide target at x 0, a 100 wide block and
        // size 24, m is 14.4 and fw 271.2, so "top_right" centres at 335.6 and the block ends 14.4
        // short of the edge. Without free space on an axis, the block is centred on that axis.
        const double x = fw > 0 ? target.x() + m + bw / 2 + anchor->fx * fw : target.x() + target.width() / 2;
        const double y = fh > 0 ? target.y() + m + bh / 2 + anchor->fy * fh : target.y() + target.height() / 2;
        return {{QPointF(x, y), 0}};
    }
    const std::optional<QRectF> area = tiling_area(target, visible);
    if (!area)
        return {};
    // Gives the bounding box of the rotated block. The sign of the angle does not matter to it,
    // and within 90 degrees sine and cosine of the absolute value are not negative. A 100 x 20
    // block at -30 degrees needs about 96.6 x 67.3.
    const double a = std::abs(radians(style.angle));
    const double rotated_w = bw * std::cos(a) + bh * std::sin(a);
    const double rotated_h = bw * std::sin(a) + bh * std::cos(a);
    const double gap = style.font_size * style.spacing * 0.1;
    // At least one pixel is added to each step, so spacing 0 or an empty block never leads to a
    // division by zero or an endless number of tiles.
    const double sx = rotated_w + std::max(gap, 1.0);
    const double sy = rotated_h + std::max(0.75 * gap, 1.0);
    const double mx = rotated_w / 2 + 0.25 * style.font_size;
    const double my = rotated_h / 2 + 0.25 * style.font_size;
    const double x = target.x();
    const double y = target.y();

    std::vector<WatermarkPlacement> placements;
    // Solves for the rows whose centre, y + (i + 0.5) * sy, lies within my of the area. With sy
    // 139.3, my 39.7 and an area from 0 to 300, these are rows 0 and 1, centred at about 69.7 and
    // 209. The grid starts at the target's corner, so tiles stay put when only the visible part
    // changes.
    const auto first_row = static_cast<long long>(std::ceil((area->y() - my - y) / sy - 0.5));
    const auto last_row = static_cast<long long>(std::floor((area->bottom() + my - y) / sy - 0.5));
    for (long long i = first_row; i <= last_row; ++i) {
        // Odd rows move by half a step, like bricks. Testing against 0 also covers negative rows,
        // where i % 2 is -1.
        const double shift = (i % 2 != 0) ? sx / 2 : 0;
        const auto first_col = static_cast<long long>(std::ceil((area->x() - mx - x - shift) / sx - 0.5));
        const auto last_col = static_cast<long long>(std::floor((area->right() + mx - x - shift) / sx - 0.5));
        for (long long j = first_col; j <= last_col; ++j)
            placements.push_back({QPointF(x + shift + (j + 0.5) * sx, y + (i + 0.5) * sy), double(style.angle)});
    }
    return placements;
}

DiamondLayout diamond_placements(const QRectF& target, const QSizeF& block, const WatermarkStyle& style,
                                 const QRectF& visible, bool with_lines)
{
    const std::optional<QRectF> area = tiling_area(target, visible);
    if (!area)
        return {};
    // The grid is laid out in a frame turned by diamond_angle around the target's corner. The area
    // is mapped back into that frame to find the rows and columns, and each point is mapped out
    // again.
    QTransform frame;
    frame.translate(target.x(), target.y());
    frame.rotate(style.diamond_angle);
    const QRectF local = frame.inverted().mapRect(*area);
    const double bw = block.width();
    const double bh = block.height();
    // Rows lie half a cell apart, so the cell must hold twice the block's shorter side as well as
    // its longer one; otherwise neighbouring blocks would overlap. A 100 x 20 block at size 24 and
    // spacing 40 gives 96 + 100 = 196.
    const double cell = style.font_size * style.spacing * 0.1 + std::max({bw, bh, 2 * std::min(bw, bh), 1.0});
    const double half = cell / 2;
    const double clearance = 0.3 * style.font_size;
    // The share of a connecting line hidden at each end. A diagonal leaves the block's box at
    // whichever side it reaches first, hence the smaller ratio: here min(17.2 / 98, 57.2 / 98),
    // about 0.18. From 0.5 on the two ends would meet, so no lines are drawn.
    const double trim = std::min((bh / 2 + clearance) / half, (bw / 2 + clearance) / half);
    const bool lines = with_lines && trim < 0.5;

    DiamondLayout layout;
    // Rounds outwards, unlike the tiled layout, so that nodes just outside the area still
    // contribute the lines that reach into it.
    const auto first_row = static_cast<long long>(std::floor((local.y() - clearance) / half - 0.5));
    const auto last_row = static_cast<long long>(std::ceil((local.bottom() + clearance) / half - 0.5));
    for (long long i = first_row; i <= last_row; ++i) {
        const double shift = (i % 2 != 0) ? half : 0;
        const auto first_col = static_cast<long long>(std::floor((local.x() - clearance - shift) / cell - 0.5));
        const auto last_col = static_cast<long long>(std::ceil((local.right() + clearance - shift) / cell - 0.5));
        for (long long j = first_col; j <= last_col; ++j) {
            const double nx = (j + 0.5) * cell + shift;
            const double ny = (i + 0.5) * half;
            layout.placements.push_back({frame.map(QPointF(nx, ny)), double(style.diamond_angle)});
            if (!lines)
                continue;
            // Each node draws only its two lines to the row below. Every link thus appears once,
            // and translucent lines are not painted over each other.
            for (int k : {-1, 1}) {
                const QPointF from(nx + k * half * trim, ny + half * trim);
                const QPointF to(nx + k * half * (1 - trim), ny + half * (1 - trim));
                layout.lines.emplace_back(frame.map(from), frame.map(to));
            }
        }
    }
    return layout;
}

void render_watermark(QPainter* painter, const QRectF& target, const QString& text, const WatermarkStyle& style,
                      const QRectF& visible, const std::optional<QFont>& font)
{
    if (text.isEmpty())
        return;
    const QFont used = font.value_or(watermark_font(style));
    const WatermarkTextBlock block(text, used);
    const QSizeF size(block.width, block.height);
    DiamondLayout layout;
    if (style.layout == QLatin1String("diamond"))
        layout = diamond_placements(target, size, style, visible, style.line_style != QLatin1String("none"));
    else
        layout.placements = watermark_placements(target, size, style, visible);
    if (layout.placements.empty())
        return;

    painter->save();
    // Tiles may stick out over the target, so they are cut here; intersecting keeps a clip the
    // caller has already set.
    painter->setClipRect(target, Qt::IntersectClip);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(used);
    QColor colour(style.color);
    colour.setAlphaF(style.opacity);
    if (!layout.lines.empty()) {
        QPen line_pen(QBrush(colour), std::max(style.font_size / 24.0, 1.0), Qt::SolidLine, Qt::SquareCap,
                      Qt::BevelJoin);
        if (style.line_style == QLatin1String("dash"))
            line_pen.setDashPattern({4, 3});
        painter->setPen(line_pen);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->drawLines(layout.lines.data(), static_cast<int>(layout.lines.size()));
    }
    painter->setPen(colour);
    // Each placement starts again from the caller's transform. This keeps the caller's scaling and
    // stops offsets and rotations from adding up across tiles.
    const QTransform base = painter->worldTransform();
    for (const WatermarkPlacement& placement : layout.placements) {
        QTransform at = base;
        at.translate(placement.point.x(), placement.point.y());
        at.rotate(placement.angle);
        painter->setWorldTransform(at);
        for (int i = 0; i < block.lines.size(); ++i) {
            // The origin is the block's centre, and each line is centred on its own width. With
            // height 88, ascent 22 and spacing 30, the baselines are at -22, 8 and 38.
            const QPointF baseline(-block.line_widths[i] / 2, i * block.line_spacing - block.height / 2 + block.ascent);
            painter->drawText(baseline, block.lines[i]);
        }
    }
    painter->restore();
}

// Leaves the input untouched and returns a new image in any case. The conversion gives the painter
// a format with alpha that it can draw on, whatever format came in.
QImage watermark_image(const QImage& image, const QString& text, const WatermarkStyle& style)
{
    if (image.isNull() || text.isEmpty())
        return image.copy();
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all(QPointF(0, 0), out.size());
    render_watermark(&painter, all, text, style, all);
    return out;
}

} // namespace velqa
