/*
 * Draws, hits and edits a rectangle whose look depends on its pen, its brush and two flags for
 * marking. The hit shape is built on demand and cached, and the setters for rectangle, pen and
 * radius drop it. Transparency lives in the colours of pen and brush, while the item's own opacity
 * stays at 1. Dragging a corner handle goes through a drag object that turns the pointer position
 * into a radius.
 */
#include "canvas/items/rect_item.h"

#include "canvas/canvas_scene.h"
#include "canvas/items/stroke_item.h"
#include "canvas/variant_rules.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>

namespace velqa {

namespace {

// The corner radius at the press; a corner handle sets it from the distance to its corner.
class CornerRadiusDrag : public ItemHandleDrag {
  public:
    explicit CornerRadiusDrag(RectItem& rect) : rect_(rect), start_(rect.corner_radius) {}

    // Puts back the radius that the rectangle had at the press.
    void restore() override { rect_.set_corner_radius(start_); }

    bool apply(const HandleDragStep& step) override
    {
        if (step.handle.kind != CornerRadius)
            return false;
        const QRectF r = rect_.rect();
        // The radius can reach half the shorter side, where the corners meet.
        const double half = std::min(r.width(), r.height()) / 2;
        if (r.width() <= 0 || r.height() <= 0 || half <= 0)
            return true;
        // Mapped into the item, so the distances are right for a moved or turned rectangle.
        const QPointF q = rect_.mapFromScene(step.press + step.delta);
        double s = 0;
        switch (step.handle.id) {
        case 10:
            // Adds the distances from the two sides of this corner; half the sum becomes the
            // radius. In a rectangle of 100 by 60 a pointer 20 from both sides gives 40 and so a
            // radius of 20, and the limit is 30. The other cases do the same for their corners,
            // clockwise.
            s = (q.x() - r.x()) + (q.y() - r.y());
            break;
        case 11:
            s = (r.right() - q.x()) + (q.y() - r.y());
            break;
        case 12:
            s = (r.right() - q.x()) + (r.bottom() - q.y());
            break;
        case 13:
            s = (q.x() - r.x()) + (r.bottom() - q.y());
            break;
        default:
            return true;
        }
        rect_.set_corner_radius(std::clamp(s / 2, 0.0, half));
        return true;
    }

  private:
    RectItem& rect_;
    double start_;
};

} // namespace

QRectF shape_item_bounds(const QRectF& qt_bounds, const QPen& pen)
{
    // Qt's rectangle already contains half the pen, so a pen 6 wide grows it by another 3 + 4 on
    // each side. The room beyond the line keeps what is drawn around it inside the repainted area.
    const double grow = std::max(pen.widthF() / 2.0, 0.0) + 4;
    return qt_bounds.adjusted(-grow, -grow, grow, grow);
}

RectItem::RectItem(const QRectF& rect, const QPen& pen, double radius)
    : QGraphicsRectItem(rect, nullptr), DrawingItemMixin(this), corner_radius(std::max(radius, 0.0))
{
    QGraphicsRectItem::setPen(pen);
    setBrush(Qt::NoBrush);
    setZValue(20);
}

QRectF RectItem::boundingRect() const
{
    return shape_item_bounds(QGraphicsRectItem::boundingRect(), pen());
}

QPainterPath RectItem::outline_path() const
{
    QPainterPath path;
    if (corner_radius > 0)
        path.addRoundedRect(rect(), corner_radius, corner_radius, Qt::AbsoluteSize);
    else
        path.addRect(rect());
    return path;
}

// A filled rectangle is hit anywhere inside. An unfilled one is hit near its line, so presses in
// the middle reach the items below: a pen 2 wide gives a band of 10, reaching 5 to either side of
// the edge.
QPainterPath RectItem::shape() const
{
    if (cached_shape)
        return *cached_shape;
    const QPainterPath path = outline_path();
    if (filled) {
        cached_shape = path;
        return path;
    }
    QPainterPathStroker stroker;
    stroker.setWidth(pen().widthF() + 8);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    cached_shape = stroker.createStroke(path);
    return *cached_shape;
}

void RectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const double remembered = painter->opacity();
    auto draw_rect = [&](const QRectF& r, double radius) {
        if (radius > 0)
            painter->drawRoundedRect(r, radius, radius);
        else
            painter->drawRect(r);
    };
    bool fill_only = false;
    // Multiplying lets what lies below show through the mark. It is the choice for an item outside
    // a CanvasScene too; a canvas with multiplying switched off gets 35 percent of the present
    // opacity.
    if (highlighter) {
        auto* canvas = dynamic_cast<CanvasScene*>(scene());
        if (!canvas || canvas->multiply_highlights) {
            painter->setCompositionMode(QPainter::CompositionMode_Multiply);
        } else {
            painter->setOpacity(remembered * 0.35);
            fill_only = filled;
        }
    }
    if (fill_only) {
        // One shape without a pen replaces fill and line here, since a translucent line over a
        // translucent fill would show a darker band where they overlap. It is grown to the outer
        // edge of the line: a pen 10 wide adds 5 to each side and to the radius.
        const double half = pen().widthF() / 2.0;
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush());
        draw_rect(rect().adjusted(-half, -half, half, half), half + corner_radius);
        painter->setOpacity(remembered);
    } else {
        // The round caps go on a copy, so the item's own pen keeps its caps and joins.
        QPen stroke = pen();
        if (stroke.style() == Qt::DashLine || stroke.style() == Qt::CustomDashLine) {
            stroke.setCapStyle(Qt::RoundCap);
            stroke.setJoinStyle(Qt::RoundJoin);
        }
        painter->setPen(stroke);
        painter->setBrush(brush());
        draw_rect(rect(), corner_radius);
    }
    // Opacity and blending are put back first, so the outline of a faint or multiplied mark stays
    // fully visible.
    if (const std::optional<QPen> outline = selection_outline_pen()) {
        painter->setOpacity(remembered);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(*outline);
        draw_rect(rect(), corner_radius);
    }
}

void RectItem::set_rect(const QRectF& r)
{
    // Qt's setRect() knows nothing of the cached hit shape, so a change of geometry has to come
    // through here.
    setRect(r);
    cached_shape.reset();
}

void RectItem::set_pen(const QPen& p)
{
    // The hit band depends on the pen width, so a new pen drops the cached shape as well.
    QGraphicsRectItem::setPen(p);
    cached_shape.reset();
}

void RectItem::set_corner_radius(double radius)
{
    corner_radius = std::max(radius, 0.0);
    cached_shape.reset();
    update();
}

void RectItem::set_stroke_width(double width)
{
    set_pen(pen_with_width(pen(), width));
    update();
}

bool RectItem::scale_stroke_width(double factor)
{
    set_stroke_width(pen().widthF() * factor);
    return true;
}

bool RectItem::set_opacity(double value)
{
    // The alpha goes into the pen and, if filled, the brush. The item opacity is then set to 1, as
    // otherwise it would fade the colours a second time.
    const double alpha = std::clamp(value, 0.0, 1.0);
    set_pen(pen_with_alpha(pen(), alpha));
    if (filled) {
        QBrush fill = brush();
        QColor fill_color = fill.color();
        fill_color.setAlphaF(alpha);
        fill.setColor(fill_color);
        setBrush(fill);
    }
    setOpacity(1.0);
    update();
    return true;
}

std::optional<double> RectItem::opacity() const
{
    return colour_carried_opacity(this, pen().color());
}

std::optional<QString> RectItem::tool_id() const
{
    return filled ? QStringLiteral("highlighter") : QStringLiteral("rect");
}

void RectItem::save_state(QVariantMap& state) const
{
    state.insert("corner_radius", corner_radius);
}

void RectItem::restore_state(const QVariantMap& state)
{
    // A state without a number under this key leaves the radius as it is.
    if (map_holds_number(state, "corner_radius"))
        set_corner_radius(state.value("corner_radius").toDouble());
}

void RectItem::add_box_handles(std::vector<EditHandle>& handles, const HandleMetrics& metrics) const
{
    const QRectF r = rect();
    const double half = std::min(r.width(), r.height()) / 2;
    if (r.width() <= 0 || r.height() <= 0 || half <= 0)
        return;
    // The handles sit at the depth of the radius, but at least 16 scaled units in, so they can be
    // reached on square corners, and at most at the middle. At scale 1 a rectangle of 100 by 60
    // has them 16 in for a radius of 8 and 30 in for a radius of 40.
    const double inset = std::min(half, std::max(16 * metrics.handle_scale, corner_radius));
    const QPointF corners[] = {{r.x() + inset, r.y() + inset},
                               {r.right() - inset, r.y() + inset},
                               {r.right() - inset, r.bottom() - inset},
                               {r.x() + inset, r.bottom() - inset}};
    // The ids 10 to 13 run clockwise from the top left, and CornerRadiusDrag picks its corner by
    // them.
    for (int i = 0; i < 4; ++i)
        handles.push_back(EditHandle{10 + i, CornerRadius, mapToScene(corners[i]), Qt::SizeAllCursor, 11, 8, {}});
}

std::unique_ptr<ItemHandleDrag> RectItem::begin_handle_drag(const EditHandle&)
{
    return std::make_unique<CornerRadiusDrag>(*this);
}

bool RectItem::recolour(const QColor& colour)
{
    set_pen(pen_with_colour(pen(), colour));
    if (filled) {
        QBrush fill = brush();
        // Pen and fill keep their own alpha, which may differ.
        fill.setColor(keeping_alpha(colour, fill.color()));
        setBrush(fill);
    }
    update();
    return true;
}

bool RectItem::set_line_style(const QString& style)
{
    // Refuses a line style for a filled mark and leaves the pen untouched.
    if (filled)
        return false;
    set_pen(line_styled_pen(pen(), style));
    update();
    return true;
}

QGraphicsItem* RectItem::clone() const
{
    auto* copy = new RectItem(rect(), pen(), corner_radius);
    // The constructor clears the brush, so it is copied afterwards.
    copy->setBrush(brush());
    if (filled) {
        copy->highlighter = true;
        copy->filled = true;
    }
    return copy;
}

} // namespace velqa
