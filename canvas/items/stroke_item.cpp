/*
 * Draws a freehand path through a chain of segments of at most 8 drawing commands. While a stroke
 * grows, update_path() rebuilds only the segments at its tail and enlarges the bounds with spare
 * room, which finalize_bounds() trims at the end. Pen changes go through set_pen(), which drops
 * the segments and the hit shape when the outline could change. Painting rebuilds missing segments
 * and, for dashed pens, caches an outline in each.
 */
#include "canvas/items/stroke_item.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

// The tolerance is relative: near 1000 a difference of 1e-9 still counts as equal, while zero
// equals only zero.
bool fuzzy_rect_equal(const QRectF& a, const QRectF& b)
{
    auto same = [](double x, double y) {
        return x == y || std::abs(x - y) <= 1e-12 * std::max(std::abs(x), std::abs(y));
    };
    return same(a.x(), b.x()) && same(a.y(), b.y()) && same(a.width(), b.width()) && same(a.height(), b.height());
}

// Colour is left out on purpose, since a new colour leaves bounds, segments and dash outlines
// valid.
bool geometry_differs(const QPen& a, const QPen& b)
{
    return a.isCosmetic() != b.isCosmetic() || a.widthF() != b.widthF() || a.style() != b.style() ||
           a.capStyle() != b.capStyle() || a.joinStyle() != b.joinStyle() || a.miterLimit() != b.miterLimit() ||
           a.dashOffset() != b.dashOffset() || a.dashPattern() != b.dashPattern();
}

} // namespace

void apply_line_style_to_pen(QPen& pen, const QString& style)
{
    if (style == QLatin1String("dashed")) {
        pen.setStyle(Qt::DashLine);
        // Dash lengths count in pen widths: at width 4 this is 12 on and 8 off, before round caps
        // lengthen each dash by 2 at both ends.
        pen.setDashPattern({3.0, 2.0});
    } else if (style == QLatin1String("dashed_dense")) {
        pen.setStyle(Qt::DashLine);
        pen.setDashPattern({1.0, 2.0});
    } else {
        pen.setStyle(Qt::SolidLine);
    }
}

std::pair<int, int> append_path_elements(QPainterPath& target, const QPainterPath& source, int first, int limit)
{
    int index = first;
    int commands = 0;
    const int count = source.elementCount();
    while (index < count && (limit < 0 || commands < limit)) {
        const QPainterPath::Element e = source.elementAt(index);
        if (e.isMoveTo()) {
            target.moveTo(e.x, e.y);
            index += 1;
        } else if (e.isLineTo()) {
            target.lineTo(e.x, e.y);
            index += 1;
        } else if (e.isCurveTo()) {
            // A curve takes three elements: two control points and the end. With 5 elements and a
            // curve starting at 3, the last one is missing, so the copy stops and the returned
            // index stays at 3.
            if (index + 2 >= count)
                break;
            const QPainterPath::Element c2 = source.elementAt(index + 1);
            const QPainterPath::Element end = source.elementAt(index + 2);
            target.cubicTo(e.x, e.y, c2.x, c2.y, end.x, end.y);
            index += 3;
        } else {
            break; // a stray curve-data element: the copy ends
        }
        ++commands;
    }
    return {index, commands};
}

StrokeItem::StrokeItem(const QPainterPath& initial, const QPen& stroke_pen, bool is_highlighter)
    : QAbstractGraphicsShapeItem(nullptr), DrawingItemMixin(this), highlighter(is_highlighter), path(initial)
{
    // Without this flag the exposed rectangle in paint() would be the full bounds, and no segment
    // could be skipped.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    setZValue(highlighter ? 10 : 20);
    QAbstractGraphicsShapeItem::setPen(stroke_pen);
    bounds = exact_bounds();
}

QPen line_styled_pen(QPen pen, const QString& style)
{
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    apply_line_style_to_pen(pen, style);
    return pen;
}

// How far ink can reach from the path, plus 2 spare. A round pen of width 10 gives 7; with a miter
// join and limit 2 it gives 22, because sharp corners stick out.
double StrokeItem::pen_extent() const
{
    const QPen p = pen();
    double half = p.widthF() / 2.0;
    if (p.capStyle() == Qt::SquareCap)
        half *= std::sqrt(2.0);
    if (p.joinStyle() != Qt::MiterJoin && p.joinStyle() != Qt::SvgMiterJoin)
        return half + 2;
    return std::max(p.widthF() * p.miterLimit(), half) + 2;
}

QRectF StrokeItem::exact_bounds() const
{
    if (path.isEmpty())
        return {};
    // The bounds must also hold the hit shape, which reaches 10 beyond the half width; 1 more is
    // slack. A round pen of width 4 grows the box by 13.
    const double grow = std::max(pen().widthF() / 2.0 + 10 + 1, pen_extent());
    return path.boundingRect().adjusted(-grow, -grow, grow, grow);
}

// Appends segments from element index from, which must be at least 1 because each piece starts at
// the end point of the element before it. End indices are exclusive: 20 elements of plain lines
// give 1 to 9, 9 to 17 and 17 to 20. Returns the area the new segments cover.
QRectF StrokeItem::build_segments(int from, double offset)
{
    QRectF dirty;
    const double extent = pen_extent();
    int s = from;
    while (s < path.elementCount()) {
        const QPainterPath::Element before = path.elementAt(s - 1);
        QPainterPath piece(QPointF(before.x, before.y));
        const auto [end, commands] = append_path_elements(piece, path, s, 8);
        // An incomplete or stray curve copies nothing, and the loop would never advance.
        if (commands == 0)
            break;
        StrokeSegment segment;
        segment.start_index = s;
        segment.end_index = end;
        segment.command_count = commands;
        segment.path = piece;
        segment.rect = piece.controlPointRect().adjusted(-extent, -extent, extent, extent);
        segment.length_offset = offset;
        segment.length = piece.length();
        offset += segment.length;
        dirty |= segment.rect;
        s = end;
        segments->push_back(std::move(segment));
    }
    return dirty;
}

void StrokeItem::ensure_segments()
{
    if (segments)
        return;
    segments.emplace();
    build_segments(1, 0);
}

// Elements before first_changed must be the same in both paths, and the old ones must keep their
// kinds, since only positions are overwritten. Elements are never removed here, even if new_path
// is shorter.
void StrokeItem::update_path(const QPainterPath& new_path, int first_changed)
{
    const int old_count = path.elementCount();
    for (int i = std::min(old_count, first_changed); i < old_count && i < new_path.elementCount(); ++i) {
        const QPainterPath::Element e = new_path.elementAt(i);
        path.setElementPositionAt(i, e.x, e.y);
    }
    append_path_elements(path, new_path, old_count, -1);
    cached_shape.reset();
    if (!segments)
        segments.emplace();

    QRectF dirty;
    std::vector<StrokeSegment>& list = *segments;
    std::size_t keep = list.size();
    while (keep > 0) {
        const StrokeSegment& last = list[keep - 1];
        // With segments ending at 9, 17 and 20, growth from 20 to 25 elements drops the last one,
        // which has 3 commands, and rebuilds it as 17 to 25.
        if (last.end_index <= first_changed) {
            // A short last segment is rebuilt so that it can take the new commands.
            if (last.command_count < 8 && path.elementCount() > last.end_index)
                --keep;
            break;
        }
        --keep;
    }
    // The old rectangles are collected before the resize so that ink which has moved away is
    // erased too.
    for (std::size_t i = keep; i < list.size(); ++i)
        dirty |= list[i].rect;
    list.resize(keep);
    const int from = keep == 0 ? 1 : list.back().end_index;
    const double offset = keep == 0 ? 0.0 : list.back().length_offset + list.back().length;
    dirty |= build_segments(from, offset);

    if (dirty.width() <= 0 || dirty.height() <= 0)
        return;
    if (!bounds.contains(dirty)) {
        prepareGeometryChange();
        // Extending an empty rectangle side by side would pull the scene origin into the bounds.
        if (bounds.width() <= 0 || bounds.height() <= 0) {
            bounds = dirty.adjusted(-32, -32, 32, 32);
        } else {
            // Spare room avoids a geometry change for each new point: if the right edge at 100 is
            // passed by ink at 110, it moves to 366.
            constexpr double kMargin = 256;
            if (bounds.left() > dirty.left())
                bounds.setLeft(dirty.left() - kMargin);
            if (bounds.top() > dirty.top())
                bounds.setTop(dirty.top() - kMargin);
            if (dirty.right() > bounds.right())
                bounds.setRight(dirty.right() + kMargin);
            if (dirty.bottom() > bounds.bottom())
                bounds.setBottom(dirty.bottom() + kMargin);
        }
    }
    update(dirty);
}

void StrokeItem::finalize_bounds()
{
    const QRectF exact = exact_bounds();
    if (fuzzy_rect_equal(exact, bounds))
        return;
    prepareGeometryChange();
    bounds = exact;
}

void StrokeItem::set_pen(const QPen& next)
{
    // Compared before the base call, after which pen() already returns the new pen.
    const bool geometric = geometry_differs(pen(), next);
    QAbstractGraphicsShapeItem::setPen(next);
    if (!geometric)
        return;
    segments.reset();
    cached_shape.reset();
    const QRectF exact = exact_bounds();
    if (!fuzzy_rect_equal(exact, bounds)) {
        prepareGeometryChange();
        bounds = exact;
    }
}

QPainterPath StrokeItem::shape() const
{
    if (cached_shape)
        return *cached_shape;
    if (path.isEmpty())
        return {};
    QPainterPathStroker stroker;
    // Adds 10 on each side to make thin strokes easier to hit. The stroker is solid, so gaps
    // between dashes count as hits too.
    stroker.setWidth(pen().widthF() + 20);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    cached_shape = stroker.createStroke(path);
    return *cached_shape;
}

void StrokeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (path.elementCount() < 2)
        return;
    if (highlighter)
        apply_highlight_blend(painter, this);
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF exposed = option ? option->exposedRect : QRectF();
    if (exposed.width() == 0 && exposed.height() == 0)
        exposed = bounds;
    const bool everything = exposed.contains(bounds);
    const QPen stroke = pen();
    ensure_segments();

    // A pen of style NoPen belongs here, where it draws nothing; the dashed branch would fill
    // outlines with its brush.
    if (stroke.style() == Qt::NoPen || stroke.style() == Qt::SolidLine) {
        painter->setPen(stroke);
        painter->setBrush(Qt::NoBrush);
        if (everything) {
            painter->drawPath(path);
            return;
        }
        QPainterPath visible;
        int previous_end = -1;
        for (const StrokeSegment& segment : *segments) {
            if (!segment.rect.intersects(exposed))
                continue;
            // Neighbouring segments are connected so that their border is a normal join. Drawing
            // everything as one path keeps a translucent stroke from darkening where pieces
            // overlap.
            if (segment.start_index == previous_end)
                visible.connectPath(segment.path);
            else
                visible.addPath(segment.path);
            previous_end = segment.end_index;
        }
        painter->drawPath(visible);
        return;
    }

    painter->setPen(Qt::NoPen);
    painter->setBrush(stroke.brush());
    const double w = stroke.widthF() > 0 ? stroke.widthF() : 1.0;
    QPainterPath outlines;
    // Outlines of neighbouring segments overlap, and the odd-even rule would leave holes there.
    outlines.setFillRule(Qt::WindingFill);
    for (StrokeSegment& segment : *segments) {
        if (!everything && !segment.rect.intersects(exposed))
            continue;
        if (!segment.dashed_outline) {
            QPainterPathStroker stroker(stroke);
            // Carry the dash phase across segment borders.
            stroker.setDashOffset(stroke.dashOffset() + segment.length_offset / w);
            segment.dashed_outline = stroker.createStroke(segment.path);
        }
        outlines.addPath(*segment.dashed_outline);
    }
    painter->drawPath(outlines);
}

void StrokeItem::set_stroke_width(double width)
{
    set_pen(pen_with_width(pen(), width));
}

bool StrokeItem::scale_stroke_width(double factor)
{
    set_stroke_width(pen().widthF() * factor);
    return true;
}

bool StrokeItem::set_opacity(double value)
{
    set_pen(pen_with_alpha(pen(), value));
    // The pen carries the opacity; an item opacity left below 1 would multiply with it.
    setOpacity(1.0);
    return true;
}

std::optional<double> StrokeItem::stroke_width() const
{
    // A highlighter reports a third of its pen width, so a pen of 12 reads as 4.
    return pen().widthF() / (highlighter ? 3.0 : 1.0);
}

std::optional<double> StrokeItem::opacity() const
{
    return colour_carried_opacity(this, pen().color());
}

std::optional<QString> StrokeItem::tool_id() const
{
    return highlighter ? QStringLiteral("highlighter") : QStringLiteral("pen");
}

bool StrokeItem::recolour(const QColor& colour)
{
    set_pen(pen_with_colour(pen(), colour));
    update();
    return true;
}

bool StrokeItem::set_line_style(const QString& style)
{
    if (highlighter)
        return false;
    set_pen(line_styled_pen(pen(), style));
    update();
    return true;
}

QGraphicsItem* StrokeItem::clone() const
{
    // Segments and hit shape are not copied; the new item builds its own when needed. Position and
    // transform are not set here.
    return new StrokeItem(path, pen(), highlighter);
}

} // namespace velqa
