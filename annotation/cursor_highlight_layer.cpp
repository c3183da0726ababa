/*
 * Keeps the pointer circle and the click rings as overlay items in a graphics scene. The layer
 * owns the circle and the rings given to add_ripple, and deletes them itself: rings as they
 * finish, the rest in the destructor. A ring stores its start time and radii, while
 * advance_ripples writes its progress, from which radius, opacity and pen width follow when it is
 * painted.
 */
#include "annotation/cursor_highlight_layer.h"

#include "annotation/overlay_items.h"

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace velqa {

namespace {

const QColor kCircleColor(255, 210, 0, 95);
const QColor kCirclePressedColor(255, 210, 0, 150);
const QColor kLeftRipple(255, 190, 0);
const QColor kRightRipple(60, 140, 255);

// The overlay mark keeps the item out of AnnotationView's drawing items, and accepting no buttons
// lets presses reach the items beneath it.
void prepare_overlay(QGraphicsItem* item)
{
    mark_as_overlay(item);
    item->setAcceptedMouseButtons(Qt::NoButton);
    item->setZValue(kHighlightZ);
}

// Centred on the origin, so setPos() puts the centre on the pointer and setScale() shrinks the
// circle around it.
QRectF circle_rect(double factor)
{
    const double r = kHighlightRadius * factor;
    return {-r, -r, 2 * r, 2 * r};
}

} // namespace

RippleItem::RippleItem(bool right, qint64 start, double from, double to)
    : is_right(right), start_ms(start), start_radius(from), end_radius(to)
{
    prepare_overlay(this);
}

// Sized for the final radius from the start, so the bounds stay constant while the ring grows. The
// margin of 4 covers the pen, which is at most 4 wide and reaches half of that outwards.
QRectF RippleItem::boundingRect() const
{
    const double r = end_radius;
    return {-r - 4, -r - 4, 2 * r + 8, 2 * r + 8};
}

double RippleItem::radius() const
{
    const double a = progress;
    return start_radius + (end_radius - start_radius) * (1 - (1 - a) * (1 - a));
}

double RippleItem::alpha() const
{
    return (1 - progress) * 0.85;
}

QColor RippleItem::base_color() const
{
    return is_right ? kRightRipple : kLeftRipple;
}

void RippleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QColor color = base_color();
    color.setAlphaF(float(alpha()));
    QPen pen(color, 4 - 3 * progress, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const double r = radius();
    painter->drawEllipse(QRectF(-r, -r, 2 * r, 2 * r));
}

CursorHighlightLayer::CursorHighlightLayer(QGraphicsScene* scene) : scene_(scene)
{
    circle_ = new QGraphicsEllipseItem(circle_rect(1.0));
    circle_->setPen(Qt::NoPen);
    circle_->setBrush(kCircleColor);
    prepare_overlay(circle_);
    circle_->hide();
    scene_->addItem(circle_);
}

CursorHighlightLayer::~CursorHighlightLayer()
{
    for (RippleItem* ripple : ripples_) {
        if (ripple->scene() != nullptr)
            ripple->scene()->removeItem(ripple);
        delete ripple;
    }
    if (circle_->scene() != nullptr)
        circle_->scene()->removeItem(circle_);
    delete circle_;
}

void CursorHighlightLayer::update(std::optional<QPointF> scene_pos, bool pressed)
{
    if (!scene_pos) {
        circle_->hide();
        return;
    }
    set_pressed(pressed);
    circle_->setPos(*scene_pos);
    circle_->show();
}

void CursorHighlightLayer::set_pressed(bool pressed)
{
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    // This scale multiplies with the size factor set in set_scale(): a factor of 1.4 held down
    // shows 0.98 of the base radius.
    circle_->setScale(pressed ? 0.7 : 1.0);
    circle_->setBrush(pressed ? kCirclePressedColor : kCircleColor);
}

void CursorHighlightLayer::set_scale(double factor)
{
    if (factor == scale_)
        return;
    scale_ = factor;
    circle_->setRect(circle_rect(factor));
}

void CursorHighlightLayer::add_ripple(RippleItem* ripple)
{
    scene_->addItem(ripple);
    ripples_.push_back(ripple);
}

bool CursorHighlightLayer::advance_ripples(qint64 now_ms)
{
    for (RippleItem* ripple : ripples_) {
        // Clamped, so a late tick ends exactly at 1.0, the value that marks a ring as finished
        // below.
        ripple->progress = std::clamp(double(now_ms - ripple->start_ms) / kRippleDurationMs, 0.0, 1.0);
        ripple->update();
    }
    // Finished rings move to the back, where they are deleted before their pointers are erased;
    // the others keep their order. The result tells the caller whether the animation must go on.
    const auto done = std::stable_partition(ripples_.begin(), ripples_.end(),
                                            [](const RippleItem* ripple) { return ripple->progress < 1.0; });
    for (auto it = done; it != ripples_.end(); ++it) {
        if ((*it)->scene() != nullptr)
            (*it)->scene()->removeItem(*it);
        delete *it;
    }
    ripples_.erase(done, ripples_.end());
    return !ripples_.empty();
}

} // namespace velqa
