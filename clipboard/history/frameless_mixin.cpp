#include "clipboard/history/frameless_mixin.h"

#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace velqa::clipboard {

void FramelessMixin::setup_frameless(QWidget* window, int margin)
{
    window_ = window;
    margin_ = margin;
    reset_drag_state();
    window_->setAttribute(Qt::WA_MouseTracking);
    window_->installEventFilter(window_);
}

void FramelessMixin::track_mouse_of(QWidget* widget)
{
    if (!widget || !window_)
        return;
    widget->setMouseTracking(true);
    widget->installEventFilter(window_);
    for (QWidget* child : widget->findChildren<QWidget*>())
        track_mouse_of(child);
}

QString FramelessMixin::edge_at(QPoint pos) const
{
    if (!window_)
        return {};
    const int w = window_->width();
    const int h = window_->height();
    const int x = pos.x();
    const int y = pos.y();
    if (x < 0 || y < 0 || x > w || y > h)
        return {};
    const bool left = x < margin_;
    const bool right = x > w - margin_;
    const bool top = y < margin_;
    const bool bottom = y > h - margin_;
    if (top && left)
        return QStringLiteral("topleft");
    if (top && right)
        return QStringLiteral("topright");
    if (bottom && left)
        return QStringLiteral("bottomleft");
    if (bottom && right)
        return QStringLiteral("bottomright");
    if (left)
        return QStringLiteral("left");
    if (right)
        return QStringLiteral("right");
    if (top)
        return QStringLiteral("top");
    if (bottom)
        return QStringLiteral("bottom");
    return {};
}

void FramelessMixin::reset_drag_state()
{
    dragging_ = false;
    drag_offset_.reset();
    resize_edge_.clear();
    press_pos_.reset();
    start_geometry_.reset();
    if (window_)
        window_->unsetCursor();
}

bool FramelessMixin::handle_frameless_event(QObject* watched, QEvent* event)
{
    if (!window_)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    const QPoint pos = window_->mapFromGlobal(global);
    if (type == QEvent::MouseMove) {
        if (!resize_edge_.isEmpty()) {
            resize_from_edge(global);
            return true;
        }
        if (dragging_ && drag_offset_) {
            window_->move(global - *drag_offset_);
            return true;
        }
        update_edge_cursor(edge_at(pos));
        return false;
    }
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (type == QEvent::MouseButtonPress) {
        const QString edge = edge_at(pos);
        if (!edge.isEmpty()) {
            resize_edge_ = edge;
            press_pos_ = global;
            start_geometry_ = window_->geometry();
            return true;
        }
        if (!can_drag || !can_drag(watched, pos))
            return false;
        dragging_ = true;
        drag_offset_ = global - window_->pos();
        return true;
    }
    if (!resize_edge_.isEmpty() || dragging_) {
        reset_drag_state();
        return true;
    }
    return false;
}

void FramelessMixin::resize_from_edge(QPoint global)
{
    if (!press_pos_ || !start_geometry_)
        return;
    const int dx = global.x() - press_pos_->x();
    const int dy = global.y() - press_pos_->y();
    const QRect start = *start_geometry_;
    const QSize minimum = window_->minimumSize();
    QRect next = start;
    if (resize_edge_.contains(QLatin1String("left"))) {
        const int width = std::max(minimum.width(), start.width() - dx);
        next.setWidth(width);
        if (width > minimum.width())
            next.moveLeft(start.x() + dx);
    }
    if (resize_edge_.contains(QLatin1String("right")))
        next.setWidth(std::max(minimum.width(), start.width() + dx));
    if (resize_edge_.contains(QLatin1String("top"))) {
        const int height = std::max(minimum.height(), start.height() - dy);
        next.setHeight(height);
        if (height > minimum.height())
            next.moveTop(start.y() + dy);
    }
    if (resize_edge_.contains(QLatin1String("bottom")))
        next.setHeight(std::max(minimum.height(), start.height() + dy));
    window_->setGeometry(next);
}

void FramelessMixin::update_edge_cursor(const QString& edge)
{
    if (edge.isEmpty()) {
        window_->unsetCursor();
        return;
    }
    Qt::CursorShape shape = Qt::SizeBDiagCursor;
    if (edge == QLatin1String("left") || edge == QLatin1String("right"))
        shape = Qt::SizeHorCursor;
    else if (edge == QLatin1String("top") || edge == QLatin1String("bottom"))
        shape = Qt::SizeVerCursor;
    else if (edge == QLatin1String("topleft") || edge == QLatin1String("bottomright"))
        shape = Qt::SizeFDiagCursor;
    window_->setCursor(shape);
}

} // namespace velqa::clipboard
