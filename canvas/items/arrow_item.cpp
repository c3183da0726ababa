#include "canvas/items/arrow_item.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace velqa {

namespace {

using Piece = std::array<QPointF, 4>; // start, first control, second control, end

double norm(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

std::optional<QPointF> unit(QPointF v)
{
    const double n = norm(v);
    if (n <= 1e-6)
        return std::nullopt;
    return v / n;
}

QPointF left_normal(QPointF v)
{
    return {-v.y(), v.x()};
}

QPointF rotated(QPointF v, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    return {v.x() * std::cos(a) - v.y() * std::sin(a), v.x() * std::sin(a) + v.y() * std::cos(a)};
}

QPointF shortened(QPointF offset, double limit)
{
    const double n = norm(offset);
    if (n > limit && n > 0)
        return offset * (limit / n);
    return offset;
}

std::array<Piece, 4> spline_through(const std::array<QPointF, 5>& q)
{
    const std::array<QPointF, 5> t = {(-3 * q[0] + 4 * q[1] - q[2]) / 2, (q[2] - q[0]) / 2, (q[3] - q[1]) / 2,
                                      (q[4] - q[2]) / 2, (3 * q[4] - 4 * q[3] + q[2]) / 2};
    std::array<Piece, 4> pieces;
    for (int i = 0; i < 4; ++i) {
        const double s = 0.75 * norm(q[i + 1] - q[i]);
        pieces[i] = {q[i], q[i] + shortened(t[i] / 3, s), q[i + 1] - shortened(t[i + 1] / 3, s), q[i + 1]};
    }
    return pieces;
}

QPointF bezier(const Piece& p, double t)
{
    const double u = 1 - t;
    return u * u * u * p[0] + 3 * u * u * t * p[1] + 3 * u * t * t * p[2] + t * t * t * p[3];
}

// The polyline of the spline and the index of its bend point (the end of the second piece).
std::pair<QPolygonF, int> flatten(const std::array<Piece, 4>& pieces)
{
    QPolygonF points{pieces[0][0]};
    int bend_index = 0;
    for (int i = 0; i < 4; ++i) {
        const Piece& p = pieces[i];
        const double hull = norm(p[1] - p[0]) + norm(p[2] - p[1]) + norm(p[3] - p[2]);
        const int n = std::clamp(static_cast<int>(std::ceil(hull / 5.0)), 4, 48);
        for (int k = 1; k <= n; ++k)
            points.append(bezier(p, double(k) / n));
        if (i == 1)
            bend_index = static_cast<int>(points.size()) - 1;
    }
    return {points, bend_index};
}

std::optional<QPointF> first_direction(std::initializer_list<QPointF> candidates)
{
    for (QPointF candidate : candidates) {
        if (auto u = unit(candidate))
            return u;
    }
    return std::nullopt;
}

std::optional<std::pair<QPointF, QPointF>> spline_directions(const std::array<Piece, 4>& pieces, QPointF fallback)
{
    const Piece& f = pieces[0];
    const Piece& l = pieces[3];
    auto start = first_direction({f[1] - f[0], f[2] - f[0], f[3] - f[0], fallback});
    auto end = first_direction({l[3] - l[2], l[3] - l[1], l[3] - l[0], fallback});
    if (!start || !end)
        return std::nullopt;
    return std::make_pair(*start, *end);
}

double polyline_length(const QPolygonF& points)
{
    double total = 0;
    for (int i = 1; i < points.size(); ++i)
        total += norm(points[i] - points[i - 1]);
    return total;
}

QPainterPath polygon_path(std::initializer_list<QPointF> corners)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(corners));
    path.closeSubpath();
    return path;
}

QPainterPath triangle(QPointF tip, QPointF d, QPointF n, double length, double half_width)
{
    return polygon_path({tip, tip - d * length + n * half_width, tip - d * length - n * half_width});
}

QPainterPath head_path(ArrowHead kind, QPointF tip, QPointF d, const ArrowHeadMetrics& m)
{
    const QPointF n(-d.y(), d.x());
    switch (kind) {
    case ArrowHead::none:
        return {};
    case ArrowHead::triangle:
        return triangle(tip, d, n, m.head_length, m.head_half_width);
    case ArrowHead::barbed: {
        const QPointF neck = tip - d * m.neck_offset;
        const QPointF barb = tip - d * m.barb_offset;
        return polygon_path({neck + n * m.neck_half_width, barb + n * m.head_half_width, tip,
                             barb - n * m.head_half_width, neck - n * m.neck_half_width});
    }
    case ArrowHead::open_v: {
        const QPointF plus = rotated(-d, 27);
        const QPointF minus = rotated(-d, -27);
        const QPointF arm_plus = tip + m.v_arm_length * plus;
        const QPointF arm_minus = tip + m.v_arm_length * minus;
        return polygon_path({tip, arm_plus, arm_plus + m.v_arm_thickness * QPointF(plus.y(), -plus.x()),
                             tip - d * m.v_inner_offset, arm_minus + m.v_arm_thickness * QPointF(-minus.y(), minus.x()),
                             arm_minus});
    }
    case ArrowHead::bar:
    case ArrowHead::bar_triangle: {
        const double half = m.line_width / 2;
        QPainterPath bar =
            polygon_path({tip + n * m.bar_half_length + d * half, tip - n * m.bar_half_length + d * half,
                          tip - n * m.bar_half_length - d * half, tip + n * m.bar_half_length - d * half});
        if (kind == ArrowHead::bar)
            return bar;
        return bar.united(triangle(tip - d * half, d, n, 0.8 * m.head_length, 0.8 * m.head_half_width));
    }
    }
    return {};
}

bool has_head(ArrowHead kind)
{
    return kind != ArrowHead::none;
}

std::pair<double, double> body_widths(const ArrowStyleSpec& style, const ArrowHeadMetrics& m)
{
    switch (style.body) {
    case ArrowBody::line:
        return {m.line_width, m.line_width};
    case ArrowBody::even:
        return {m.neck_width, m.neck_width};
    case ArrowBody::tapered:
        break;
    }
    return {has_head(style.start) ? m.neck_width : 0.0, has_head(style.end) ? m.neck_width : 0.0};
}

double projection_parameter(QPointF c, QPointF s, QPointF e)
{
    const QPointF se = e - s;
    const double squared = QPointF::dotProduct(se, se);
    if (squared < 1e-6)
        return 0.5;
    return std::clamp(QPointF::dotProduct(c - s, se) / squared, 0.0, 1.0);
}

struct BodyInput {
    QPointF s, e, c;
    QPointF sd, ed;
    QPointF tip_chord;
    double w_start = 0, w_end = 0;
};

QPainterPath banded_spline(const BodyInput& in, const std::pair<QPointF, QPointF>& bends)
{
    const auto [points, bend_index] = flatten(spline_through({in.s, bends.first, in.c, bends.second, in.e}));
    std::vector<double> arc(points.size(), 0.0);
    for (int i = 1; i < points.size(); ++i)
        arc[i] = arc[i - 1] + norm(points[i] - points[i - 1]);
    const double total = arc.back();
    if (total < 1e-6)
        return {};
    const double w_c = in.w_start + (in.w_end - in.w_start) * projection_parameter(in.c, in.s, in.e);
    const double t_c = arc[bend_index];
    auto width_at = [&](double t) {
        if (t <= t_c)
            return t_c <= 1e-6 ? w_c : in.w_start + (w_c - in.w_start) * t / t_c;
        return total - t_c <= 1e-6 ? w_c : w_c + (t - t_c) * (in.w_end - w_c) / (total - t_c);
    };
    QPolygonF left, right;
    QPointF normal = left_normal(in.sd);
    const int last = static_cast<int>(points.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        if (i == 0)
            normal = left_normal(in.sd);
        else if (i == last)
            normal = left_normal(in.ed);
        else if (auto u = unit(points[i + 1] - points[i - 1]))
            normal = left_normal(*u);
        const double half = width_at(arc[i]) / 2;
        left.append(points[i] + normal * half);
        right.prepend(points[i] - normal * half);
    }
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(left + right);
    path.closeSubpath();
    return path;
}

QPainterPath banded_quadratic(const BodyInput& in)
{
    const QPointF se = in.e - in.s;
    if (QPointF::dotProduct(se, se) < 1e-6)
        return {};
    const QPointF ns = left_normal(in.sd) * (in.w_start / 2);
    const QPointF ne = left_normal(in.ed) * (in.w_end / 2);
    const QPointF chord = unit(in.tip_chord).value_or(unit(se).value_or(in.sd));
    const double w_c = in.w_start + (in.w_end - in.w_start) * projection_parameter(in.c, in.s, in.e);
    const QPointF nc = left_normal(chord) * (w_c / 2);
    const QPointF top = 2 * (in.c + nc) - (in.s + ns) / 2 - (in.e + ne) / 2;
    const QPointF bottom = 2 * (in.c - nc) - (in.s - ns) / 2 - (in.e - ne) / 2;
    QPainterPath path(in.s + ns);
    path.quadTo(top, in.e + ne);
    path.lineTo(in.e - ne);
    path.quadTo(bottom, in.s - ns);
    path.closeSubpath();
    return path;
}

} // namespace

const std::vector<ArrowStyleSpec>& arrow_styles()
{
    using B = ArrowBody;
    using H = ArrowHead;
    static const std::vector<ArrowStyleSpec> styles = {
        {"single", B::tapered, H::none, H::barbed, false},
        {"double", B::even, H::barbed, H::barbed, false},
        {"hollow", B::tapered, H::none, H::barbed, true},
        {"line", B::line, H::none, H::open_v, false},
        {"line_double", B::line, H::open_v, H::open_v, false},
        {"triangle", B::line, H::none, H::triangle, false},
        {"triangle_double", B::line, H::triangle, H::triangle, false},
        {"bar", B::line, H::bar, H::bar, false},
        {"bar_arrow", B::line, H::bar_triangle, H::bar_triangle, false},
    };
    return styles;
}

const ArrowStyleSpec* find_arrow_style(const QString& name)
{
    for (const ArrowStyleSpec& spec : arrow_styles()) {
        if (name == QLatin1String(spec.name))
            return &spec;
    }
    return nullptr;
}

QString normalize_arrow_style(const QString& name)
{
    return find_arrow_style(name) ? name : QStringLiteral("single");
}

ArrowItem::ArrowItem(QPointF from, QPointF to, const QPen& pen, const QString& style)
    : QGraphicsPathItem(nullptr), DrawingItemMixin(this), start(from), end(to), control((from + to) / 2),
      width(std::round(pen.widthF())), color(pen.color()), arrow_style(normalize_arrow_style(style))
{
    setPen(Qt::NoPen);
    setBrush(QBrush(color));
    setZValue(20);
    update_geometry();
}

QPointF ArrowItem::effective_control() const
{
    return control_modified ? control : (start + end) / 2;
}

ArrowGeometry ArrowItem::curve_geometry() const
{
    ArrowGeometry g;
    const QPointF a = start, b = end, c = effective_control();
    g.start_tip = a;
    g.end_tip = b;
    g.bend = c;
    const QPointF p = 2 * c - (a + b) / 2;
    const double estimate = std::max(norm(b - a), norm(p - a) + norm(b - p));
    if (bend_points) {
        const auto pieces = spline_through({a, bend_points->first, c, bend_points->second, b});
        g.length = std::max(polyline_length(flatten(pieces).first), estimate);
        if (g.length < 0.1)
            return g;
        const auto directions = spline_directions(pieces, b - a);
        if (!directions)
            return g;
        g.start_direction = directions->first;
        g.end_direction = directions->second;
        g.valid = true;
        return g;
    }
    g.length = estimate;
    if (g.length < 0.1)
        return g;
    const std::optional<QPointF> chord = unit(b - a);
    const std::optional<QPointF> sd = unit(p - a) ? unit(p - a) : chord;
    const std::optional<QPointF> ed = unit(b - p) ? unit(b - p) : chord;
    if (!sd || !ed)
        return g;
    g.start_direction = *sd;
    g.end_direction = *ed;
    g.valid = true;
    return g;
}

ArrowHeadMetrics ArrowItem::head_metrics(double length, ArrowHead start_head, ArrowHead end_head) const
{
    const double w = std::max(width, 1.0);
    ArrowHeadMetrics m;
    m.line_width = std::max(2.0, 0.9 * w);
    double g = std::max(8.0, 2.2 * w);
    m.head_length = 1.75 * g;
    const int triangles = (start_head == ArrowHead::triangle || start_head == ArrowHead::bar_triangle) +
                          (end_head == ArrowHead::triangle || end_head == ArrowHead::bar_triangle);
    const int barbs = (start_head == ArrowHead::barbed) + (end_head == ArrowHead::barbed);
    if (triangles + barbs > 0) {
        const double needed = barbs > 0 ? std::max(1.96 * g, m.head_length) : m.head_length;
        const double ratio = triangles + barbs == 1 ? 0.45 : 0.34;
        if (needed > ratio * length) {
            const double scale = ratio * length / needed;
            g *= scale;
            m.head_length *= scale;
        }
    }
    m.head_half_width = g;
    const int vs = (start_head == ArrowHead::open_v) + (end_head == ArrowHead::open_v);
    m.v_arm_length = std::max(15.0, 4.2 * w);
    if (vs > 0)
        m.v_arm_length = std::min(m.v_arm_length, (vs == 1 ? 0.45 : 0.35) * length);
    const double angle = 27 * M_PI / 180;
    m.v_arm_thickness = std::min(0.9 * m.v_arm_length * std::tan(angle), m.line_width);
    m.v_inner_offset = m.v_arm_thickness / std::sin(angle);
    m.bar_half_length = std::max(8.0, 2 * w);
    m.neck_offset = 1.62 * g;
    m.barb_offset = 1.96 * g;
    m.neck_half_width = 0.4 * g;
    m.neck_width = 0.8 * g;
    m.tail_width = 0;
    m.rim_width = std::max(1.6, 0.34 * w);
    return m;
}

double ArrowItem::head_inset(ArrowHead kind, const ArrowHeadMetrics& m)
{
    switch (kind) {
    case ArrowHead::triangle:
        return 0.92 * m.head_length;
    case ArrowHead::barbed:
        return 0.92 * m.neck_offset;
    case ArrowHead::bar_triangle:
        return 0.8 * 0.92 * m.head_length + 0.5 * m.line_width;
    case ArrowHead::open_v:
        return std::min(m.v_inner_offset, 1.4 * m.line_width);
    case ArrowHead::none:
    case ArrowHead::bar:
        break;
    }
    return 0;
}

void ArrowItem::update_geometry()
{
    const ArrowGeometry g = curve_geometry();
    if (!g.valid)
        return;
    const ArrowStyleSpec* style = find_arrow_style(arrow_style);
    if (!style)
        throw std::invalid_argument("Unknown arrow style");
    const ArrowHeadMetrics m = head_metrics(g.length, style->start, style->end);
    const double o = head_inset(style->start, m);
    const double h = head_inset(style->end, m);
    const QPointF a = start, b = end, c = g.bend;
    QPointF sd = g.start_direction, ed = g.end_direction;
    if (bend_points) {
        for (int round = 0; round < 4; ++round) {
            const QPointF p1 = bend_points->first - 0.375 * o * sd - 0.125 * h * ed;
            const QPointF p2 = bend_points->second + 0.375 * h * ed + 0.125 * o * sd;
            const auto directions = spline_directions(spline_through({a, p1, c, p2, b}), b - a);
            if (!directions)
                break;
            sd = directions->first;
            ed = directions->second;
        }
    }
    const QPointF s = a + o * sd;
    const QPointF e = b - h * ed;
    QPainterPath body;
    if (g.length - o - h > 0.5) {
        const auto [w_start, w_end] = body_widths(*style, m);
        const BodyInput input{s, e, c, sd, ed, b - a, w_start, w_end};
        body = bend_points ? banded_spline(input, *bend_points) : banded_quadratic(input);
    }
    QPainterPath united;
    for (const QPainterPath& part : {body, head_path(style->start, a, -sd, m), head_path(style->end, b, ed, m)}) {
        if (!part.isEmpty())
            united = united.isEmpty() ? part : united.united(part);
    }
    if (united.isEmpty())
        return;
    prepareGeometryChange();
    base_path = united;
    if (style->hollow) {
        QPainterPathStroker stroker;
        stroker.setWidth(2 * m.rim_width);
        stroker.setJoinStyle(Qt::MiterJoin);
        stroker.setMiterLimit(8);
        setPath(stroker.createStroke(united).intersected(united).simplified());
    } else {
        setPath(united);
    }
    cached_shape.reset();
}

std::pair<QPointF, QPointF> ArrowItem::current_bend_points() const
{
    if (bend_points)
        return *bend_points;
    QPointF s = start, e = end;
    const ArrowGeometry g = curve_geometry();
    const ArrowStyleSpec* style = find_arrow_style(arrow_style);
    if (g.valid && style) {
        const ArrowHeadMetrics m = head_metrics(g.length, style->start, style->end);
        s = start + head_inset(style->start, m) * g.start_direction;
        e = end - head_inset(style->end, m) * g.end_direction;
    }
    const QPointF q = 2 * effective_control() - (s + e) / 2;
    return {0.5625 * s + 0.375 * q + 0.0625 * e, 0.0625 * s + 0.375 * q + 0.5625 * e};
}

bool ArrowItem::set_arrow_style(const QString& style)
{
    if (!find_arrow_style(style))
        return false;
    arrow_style = style;
    update_geometry();
    return true;
}

void ArrowItem::set_endpoints(QPointF from, QPointF to)
{
    start = from;
    end = to;
    if (!control_modified)
        control = (from + to) / 2;
    update_geometry();
}

void ArrowItem::set_control(QPointF point)
{
    control = point;
    control_modified = true;
    update_geometry();
}

bool ArrowItem::set_bend_point(int index, QPointF point)
{
    if (index != 0 && index != 1)
        return false;
    if (!bend_points) {
        bend_points = current_bend_points();
        control = effective_control();
        control_modified = true;
    }
    (index == 0 ? bend_points->first : bend_points->second) = point;
    update_geometry();
    return true;
}

void ArrowItem::restore_bend_points(const BendPointsRecord& record)
{
    if (record.present && !control_modified) {
        control = (start + end) / 2;
        control_modified = true;
    }
    if (record.present)
        bend_points = std::make_pair(record.first, record.second);
    else
        bend_points.reset();
    update_geometry();
}

QRectF ArrowItem::boundingRect() const
{
    return path().boundingRect().adjusted(-4, -4, 4, 4);
}

QPainterPath ArrowItem::shape() const
{
    if (cached_shape)
        return *cached_shape;
    const QPainterPath base = base_path.value_or(path());
    if (base.isEmpty())
        return base;
    QPainterPathStroker stroker;
    stroker.setWidth(8);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    cached_shape = base.united(stroker.createStroke(base));
    return *cached_shape;
}

void ArrowItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawPath(path());
    if (std::optional<QPen> outline = selection_outline_pen()) {
        outline->setCapStyle(Qt::RoundCap);
        outline->setJoinStyle(Qt::RoundJoin);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(*outline);
        painter->drawPath(path());
    }
}

void ArrowItem::set_stroke_width(double value)
{
    width = std::max(value, 1.0);
    update_geometry();
    update();
}

bool ArrowItem::scale_stroke_width(double factor)
{
    set_stroke_width(factor * width);
    return true;
}

bool ArrowItem::set_opacity(double value)
{
    color.setAlphaF(std::clamp(value, 0.0, 1.0));
    setBrush(QBrush(color));
    setOpacity(1.0);
    update();
    return true;
}

std::optional<double> ArrowItem::opacity() const
{
    return colour_carried_opacity(this, color);
}

} // namespace velqa
