#include "toolbar/color_widgets.h"

#include "ui/ui_scale_manager.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace velqa {

namespace {

double key_step(const QKeyEvent* event)
{
    return event->modifiers() & Qt::ShiftModifier ? 0.1 : 0.01;
}

QBrush checker_brush()
{
    const int c = dialog_px(3);
    QPixmap tile(2 * c, 2 * c);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    painter.fillRect(0, 0, c, c, QColor(204, 204, 204));
    painter.fillRect(c, c, c, c, QColor(204, 204, 204));
    return QBrush(tile);
}

} // namespace

void draw_color_handle(QPainter& painter, QPointF centre, double radius, const QColor& fill,
                       const std::optional<QBrush>& checker)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 70), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(Qt::NoPen);
    if (checker) {
        painter.setBrushOrigin(centre);
        painter.setBrush(*checker);
        painter.drawEllipse(centre, 0.6 * radius, 0.6 * radius);
    }
    painter.setBrush(fill);
    painter.drawEllipse(centre, 0.6 * radius, 0.6 * radius);
}

QPixmap eyedropper_icon_pixmap(int size, const QColor& color)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    painter.translate(12, 12);
    painter.rotate(45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(-4.6, -11.6, 9.2, 9.2));
    painter.drawRoundedRect(QRectF(-5.6, -3.8, 11.2, 3.2), 1.4, 1.4);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawRoundedRect(QRectF(-2.3, -0.6, 4.6, 11.6), 2.3, 2.3);
    return pixmap;
}

ColorSquare::ColorSquare(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::ClickFocus);
}

QRectF ColorSquare::gradient_rect() const
{
    const int m = dialog_px(8);
    return QRectF(rect()).adjusted(m, m, -m, -m);
}

void ColorSquare::set_sv(double s, double v)
{
    s = std::clamp(s, 0.0, 1.0);
    v = std::clamp(v, 0.0, 1.0);
    if (s == saturation && v == value)
        return;
    saturation = s;
    value = v;
    update();
    emit sv_changed(s, v);
}

void ColorSquare::set_from_point(QPointF point)
{
    const QRectF r = gradient_rect();
    const int m = dialog_px(8);
    set_sv((point.x() - m) / r.width(), 1 - (point.y() - m) / r.height());
}

void ColorSquare::keyPressEvent(QKeyEvent* event)
{
    const double step = key_step(event);
    switch (event->key()) {
    case Qt::Key_Left:
        set_sv(saturation - step, value);
        return;
    case Qt::Key_Right:
        set_sv(saturation + step, value);
        return;
    case Qt::Key_Up:
        set_sv(saturation, value + step);
        return;
    case Qt::Key_Down:
        set_sv(saturation, value - step);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ColorSquare::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging = true;
    set_from_point(event->position());
}

void ColorSquare::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging)
        set_from_point(event->position());
}

void ColorSquare::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragging = false;
}

void ColorSquare::paintEvent(QPaintEvent*)
{
    const QRectF r = gradient_rect();
    const QSize size = r.size().toSize();
    if (size.width() < 1 || size.height() < 1)
        return;
    if (gradient_.size() != size || gradient_hue_ != hue) {
        gradient_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        gradient_.fill(QColor::fromHsvF(float(hue), 1, 1, 1));
        QPainter image_painter(&gradient_);
        QLinearGradient white(0, 0, size.width(), 0);
        white.setColorAt(0, QColor(255, 255, 255, 255));
        white.setColorAt(1, QColor(255, 255, 255, 0));
        image_painter.fillRect(gradient_.rect(), white);
        QLinearGradient black(0, 0, 0, size.height());
        black.setColorAt(0, QColor(0, 0, 0, 0));
        black.setColorAt(1, QColor(0, 0, 0, 255));
        image_painter.fillRect(gradient_.rect(), black);
        gradient_hue_ = hue;
    }
    QPainter painter(this);
    painter.drawImage(r.topLeft(), gradient_);
    const QPointF handle(r.left() + saturation * r.width(), r.top() + (1 - value) * r.height());
    draw_color_handle(painter, handle, dialog_pxf(6), QColor::fromHsvF(float(hue), float(saturation), float(value), 1));
}

ColorSlider::ColorSlider(int kind_value, QWidget* parent) : QWidget(parent), kind(kind_value)
{
    setFixedHeight(dialog_px(20));
    setFocusPolicy(Qt::ClickFocus);
}

bool ColorSlider::store(double v)
{
    v = std::clamp(v, 0.0, 1.0);
    if (v == value)
        return false;
    value = v;
    update();
    return true;
}

void ColorSlider::set_value(double v)
{
    if (store(v))
        emit value_changed(value);
}

void ColorSlider::set_value_silent(double v)
{
    store(v);
}

double ColorSlider::value_at(double x) const
{
    const int m = dialog_px(7);
    return (x - m) / (width() - 2 * m);
}

void ColorSlider::keyPressEvent(QKeyEvent* event)
{
    const double step = key_step(event);
    switch (event->key()) {
    case Qt::Key_Home:
        set_value(0);
        return;
    case Qt::Key_End:
        set_value(1);
        return;
    case Qt::Key_Left:
        set_value(value - step);
        return;
    case Qt::Key_Right:
        set_value(value + step);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ColorSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging = true;
    set_value(value_at(event->position().x()));
}

void ColorSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging)
        set_value(value_at(event->position().x()));
}

void ColorSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragging = false;
}

void ColorSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int m = dialog_px(7);
    const int t = dialog_px(10);
    const QRectF track(m, (height() - t) / 2, width() - 2 * m, t);
    const QBrush checker = checker_brush();
    painter.setPen(Qt::NoPen);
    QLinearGradient gradient(track.topLeft(), track.topRight());
    QColor handle_fill;
    if (kind == Hue) {
        for (int i = 0; i <= 6; ++i)
            gradient.setColorAt(i / 6.0, QColor::fromHsvF(float(i / 6.0), 1, 1, 1));
        handle_fill = QColor::fromHsvF(float(value), 1, 1, 1);
    } else {
        painter.setBrushOrigin(track.topLeft());
        painter.setBrush(checker);
        painter.drawRoundedRect(track, t / 2.0, t / 2.0);
        QColor clear = color;
        clear.setAlpha(0);
        QColor solid = color;
        solid.setAlpha(255);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(1, solid);
        handle_fill = color;
        handle_fill.setAlphaF(float(value));
    }
    painter.setBrush(gradient);
    painter.drawRoundedRect(track, t / 2.0, t / 2.0);
    const QPointF centre(m + (width() - 2 * m) * value, height() / 2.0);
    if (kind == Hue)
        draw_color_handle(painter, centre, dialog_pxf(6.5), handle_fill);
    else
        draw_color_handle(painter, centre, dialog_pxf(6.5), handle_fill, checker);
}

} // namespace velqa
