#include "canvas/selection_item.h"

#include "canvas/selection_model.h"
#include "core/logger.h"
#include "settings/appearance_settings.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QPainter>
#include <algorithm>

#include <array>
#include <cmath>

namespace velqa {

namespace {

constexpr double BOUNDS_MARGIN = 20;

bool selection_item_valid(const QRectF& r)
{
    return r.width() > 0 && r.height() > 0;
}

// The handle points of a rectangle, in handle order 1 to 8.
std::array<QPointF, 8> handle_points(const QRectF& r)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    return {QPointF(x, y),
            QPointF(x + w * 0.5, y),
            QPointF(x + w, y),
            QPointF(x, y + h * 0.5),
            QPointF(x + w, y + h * 0.5),
            QPointF(x, y + h),
            QPointF(x + w * 0.5, y + h),
            QPointF(x + w, y + h)};
}

bool is_corner(int handle)
{
    return handle == SelectionHandle::TopLeft || handle == SelectionHandle::TopRight ||
           handle == SelectionHandle::BottomLeft || handle == SelectionHandle::BottomRight;
}

Qt::CursorShape cursor_for(int handle)
{
    switch (handle) {
    case SelectionHandle::TopLeft:
    case SelectionHandle::BottomRight:
        return Qt::SizeFDiagCursor;
    case SelectionHandle::TopRight:
    case SelectionHandle::BottomLeft:
        return Qt::SizeBDiagCursor;
    case SelectionHandle::Top:
    case SelectionHandle::Bottom:
        return Qt::SizeVerCursor;
    case SelectionHandle::Left:
    case SelectionHandle::Right:
        return Qt::SizeHorCursor;
    case SelectionHandle::Move:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QPen solid_pen(const QColor& color, int width)
{
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

SelectionItem::SelectionItem(SelectionModel* model) : TrackedItem(this), model_(model)
{
    setVisible(false);
    setZValue(15);
    model_connection_ = connect(model_, &SelectionModel::rectChanged, this, [this] { prepareGeometryChange(); });
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setFlag(QGraphicsItem::ItemHasNoContents);
    log_debug("选区框创建", "Canvas");
}

SelectionItem::~SelectionItem()
{
    disconnect(model_connection_);
}

QRectF SelectionItem::boundingRect() const
{
    const QRectF r = model_->rect();
    if (!selection_item_valid(r))
        return QRectF(0, 0, 0, 0);
    return r.adjusted(-BOUNDS_MARGIN, -BOUNDS_MARGIN, BOUNDS_MARGIN, BOUNDS_MARGIN);
}

void SelectionItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

int SelectionItem::hit_test(QPointF p) const
{
    const QRectF r = model_->rect();
    const double s = AppearanceSettings::instance().handle_size_px();
    const auto points = handle_points(r);
    for (int i = 0; i < 8; ++i)
        if (s > std::abs(p.x() - points[i].x()) + std::abs(p.y() - points[i].y()))
            return i + 1;
    return r.contains(p) ? SelectionHandle::Move : SelectionHandle::None;
}

bool SelectionItem::text_item_at(QPointF scene_pos) const
{
    if (!scene())
        return false;
    for (QGraphicsItem* item : scene()->items(scene_pos, Qt::IntersectsItemShape, Qt::DescendingOrder))
        if (item != this && item->isVisible() && dynamic_cast<QGraphicsTextItem*>(item))
            return true;
    return false;
}

bool SelectionItem::annotation_at(QPointF scene_pos) const
{
    if (!scene())
        return false;
    for (QGraphicsItem* item : scene()->items(scene_pos, Qt::IntersectsItemShape, Qt::DescendingOrder))
        if (item != this && item->isVisible() &&
            (item->flags() & (QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable)))
            return true;
    return false;
}

void SelectionItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    if (!acceptHoverEvents()) {
        event->ignore();
        return;
    }
    if (!selection_item_valid(model_->rect())) {
        QGraphicsObject::hoverMoveEvent(event);
        return;
    }
    if (text_item_at(event->scenePos())) {
        unsetCursor();
        event->ignore();
        return;
    }
    setCursor(model_->is_confirmed() ? cursor_for(hit_test(event->scenePos())) : Qt::CrossCursor);
    QGraphicsObject::hoverMoveEvent(event);
}

void SelectionItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || text_item_at(event->scenePos())) {
        event->ignore();
        return;
    }
    active_handle_ = hit_test(event->scenePos());
    // Inside the selection an annotation under the pointer keeps its own press (to be moved or
    // selected); the frame's edges and corners still resize.
    if (active_handle_ == SelectionHandle::Move && annotation_at(event->scenePos()))
        active_handle_ = SelectionHandle::None;
    if (active_handle_ == SelectionHandle::None) {
        event->ignore();
        return;
    }
    press_pos_ = event->scenePos();
    start_rect_ = model_->rect();
    model_->begin_drag();
    event->accept();
}

void SelectionItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (active_handle_ == SelectionHandle::None)
        return;
    const QPointF d = event->scenePos() - press_pos_;
    QRectF r = start_rect_;
    const int h = active_handle_;
    if (h == SelectionHandle::Move) {
        r.moveTo(start_rect_.x() + d.x(), start_rect_.y() + d.y());
    } else {
        double x = start_rect_.x(), y = start_rect_.y(), w = start_rect_.width(), hh = start_rect_.height();
        if (h == SelectionHandle::TopLeft || h == SelectionHandle::Left || h == SelectionHandle::BottomLeft) {
            x += d.x();
            w -= d.x();
        }
        if (h == SelectionHandle::TopRight || h == SelectionHandle::Right || h == SelectionHandle::BottomRight)
            w += d.x();
        if (h == SelectionHandle::TopLeft || h == SelectionHandle::Top || h == SelectionHandle::TopRight) {
            y += d.y();
            hh -= d.y();
        }
        if (h == SelectionHandle::BottomLeft || h == SelectionHandle::Bottom || h == SelectionHandle::BottomRight)
            hh += d.y();
        r = QRectF(x, y, w, hh);
        if (resize_hook_)
            r = resize_hook_(r, start_rect_, h);
    }
    model_->set_rect(r.normalized());
    event->accept();
}

void SelectionItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (active_handle_ != SelectionHandle::None)
        model_->end_drag();
    active_handle_ = SelectionHandle::None;
    event->accept();
}

void SelectionItem::paint_selection(QPainter* painter) const
{
    if (render_hook_ && render_hook_(painter))
        return;
    const QRectF r = model_->rect();
    if (!selection_item_valid(r))
        return;
    const AppearanceSettings& look = AppearanceSettings::instance();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(solid_pen(look.theme_color, look.selection_border_width));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    if (handles_fit())
        draw_handles(painter, r, false);
}

bool SelectionItem::handles_fit() const
{
    const QRectF r = model_->rect();
    const AppearanceSettings& look = AppearanceSettings::instance();
    if (!selection_item_valid(r) || model_->is_dragging() || !model_->is_confirmed() ||
        look.selection_handle_style == QLatin1String("none"))
        return false;
    const double factor = look.selection_handle_style == QLatin1String("all") ? 2 : 1;
    return std::min(r.width(), r.height()) * 0.8 >= factor * (look.handle_size_px() + look.handle_border_px());
}

void SelectionItem::draw_handles(QPainter* painter, const QRectF& rect, bool skip_corners) const
{
    const AppearanceSettings& look = AppearanceSettings::instance();
    if (look.selection_handle_style == QLatin1String("none"))
        return;
    const int s = look.handle_size_px();
    const int outer = s / 2 + 1;
    const int inner = s / 2;
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QBrush fill(look.theme_color);
    const QPen ring = solid_pen(Qt::white, look.handle_border_px());
    const bool corners_only = look.selection_handle_style == QLatin1String("corners");
    const auto points = handle_points(rect);
    for (int i = 0; i < 8; ++i) {
        const bool corner = is_corner(i + 1);
        if ((corner && skip_corners) || (!corner && corners_only))
            continue;
        const QPointF c = points[i];
        painter->setPen(ring);
        painter->setBrush(fill);
        painter->drawEllipse(QRectF(c.x() - outer, c.y() - outer, 2.0 * outer, 2.0 * outer));
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(QRectF(c.x() - inner, c.y() - inner, 2.0 * inner, 2.0 * inner));
    }
}

QRectF SelectionItem::visual_rect() const
{
    const QRectF r = model_->rect();
    if (!selection_item_valid(r))
        return QRectF();
    const AppearanceSettings& look = AppearanceSettings::instance();
    const double g =
        std::max(look.handle_border_px() + look.handle_size_px() * 0.5 + 1, look.selection_border_width * 0.5);
    return r.adjusted(-g, -g, g, g);
}

void SelectionItem::request_update() const
{
    if (update_request_)
        update_request_();
}

} // namespace velqa
