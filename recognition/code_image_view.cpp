/*
 * Paints the scanned image shrunk to fit, outlines and numbers its codes, and reports the code
 * under the pointer. One mapping, image_transform, serves both ways: painting applies it and
 * code_at inverts it, so what is outlined is what reacts. The view emits hovered but changes its
 * own mark only through set_hovered_index. The scaled image is kept in picture_, made after a
 * resize or by the first paint that needs it.
 */
#include "recognition/code_image_view.h"

#include "settings/appearance_settings.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "ui/widget_helpers.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velqa {

CodeImageView::CodeImageView(const QImage& image, std::vector<BarcodeResult> codes, QWidget* parent)
    : QWidget(parent), image_(image), codes_(std::move(codes))
{
    // Without tracking, move events arrive only while a mouse button is held, and hovering would
    // go unnoticed.
    setMouseTracking(true);
    setMinimumSize(dialog_px(240), dialog_px(180));
}

void CodeImageView::set_codes(std::vector<BarcodeResult> codes)
{
    codes_ = std::move(codes);
    // The old index would point at some other code of the new list.
    hovered_ = -1;
    update();
}

QTransform CodeImageView::image_transform() const
{
    // A null image has no size to divide by; the identity stands in.
    if (image_.isNull())
        return {};
    // The limit of 1.0 keeps small images at their own size. An image of 1600 x 900 in a view of
    // 400 x 300 gets min(0.25, 0.33, 1) = 0.25 and offsets 0 and 37.5, so pixel (800, 450) lands
    // at (200, 150).
    const double s = std::min({double(width()) / image_.width(), double(height()) / image_.height(), 1.0});
    const double dx = (width() - image_.width() * s) / 2;
    const double dy = (height() - image_.height() * s) / 2;
    return QTransform(s, 0, 0, s, dx, dy);
}

int CodeImageView::code_at(const QPointF& view_pos) const
{
    const QPointF p = image_transform().inverted().map(view_pos);
    // Where codes overlap, the first in reading order wins.
    for (std::size_t i = 0; i < codes_.size(); ++i) {
        if (codes_[i].corners.containsPoint(p, Qt::OddEvenFill))
            return int(i);
    }
    return -1;
}

void CodeImageView::set_hovered_index(int index)
{
    // Every mouse move reports its code, so the same index comes in again and again; repainting
    // for it would be wasted.
    if (hovered_ == index)
        return;
    hovered_ = index;
    update();
}

void CodeImageView::mouseMoveEvent(QMouseEvent* event)
{
    emit hovered(code_at(event->position()));
    QWidget::mouseMoveEvent(event);
}

void CodeImageView::leaveEvent(QEvent* event)
{
    emit hovered(-1);
    QWidget::leaveEvent(event);
}

// Smoothing a whole capture down to the view takes milliseconds, and the view repaints on every
// hover: the scaled image is drawn once per size, the same way a paint draws it, and a paint then
// copies it pixel for pixel.
bool CodeImageView::prepare_picture()
{
    const qreal ratio = devicePixelRatioF();
    // The picture needs whole device pixels: at a ratio of 1.5, a view 333 wide would take 499.5.
    // The paint then scales the image itself.
    if (image_.isNull() || ratio != std::round(ratio) || width() <= 0 || height() <= 0)
        return false;
    const QSize pixels(width() * int(ratio), height() * int(ratio));
    // Size and ratio are all the picture depends on, because outlines and marks are painted over
    // it and are not part of it.
    if (picture_.size() == pixels && picture_.devicePixelRatio() == ratio)
        return true;
    picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so drawing uses view coordinates: at ratio 2, a view of 400 x
    // 300 fills 800 x 600 pixels.
    picture_.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and the margins beside the image are never drawn over.
    picture_.fill(Qt::transparent);
    QPainter p(&picture_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(image_transform().mapRect(QRectF(image_.rect())), image_);
    return true;
}

void CodeImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new window's view gets its size while the window is shown and its first paint follows
    // only once the window manager has mapped it: the picture is made in that wait.
    if (picture_posted_)
        return;
    // Further resizes before the event runs post nothing; the one build takes the size the view
    // has by then.
    picture_posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            picture_posted_ = false;
            prepare_picture();
        },
        Qt::QueuedConnection);
}

void CodeImageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QTransform t = image_transform();
    const QRectF target = t.mapRect(QRectF(image_.rect()));
    // The picture spans the whole view, margins included, so it goes to the origin and not to
    // target.
    if (prepare_picture())
        p.drawImage(QPointF(0, 0), picture_);
    else
        p.drawImage(target, image_);
    p.setPen(QPen(QColor(theme_tokens().surface_stroke), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(target);

    const QColor colour = AppearanceSettings::instance().theme_color;
    const double inset = dialog_px(10);
    for (std::size_t i = 0; i < codes_.size(); ++i) {
        const bool hot = int(i) == hovered_;
        QColor pen_colour = colour;
        // The outline stays solid even if the theme colour carries transparency; only the fill
        // lets the code show through.
        pen_colour.setAlpha(255);
        QColor fill = colour;
        fill.setAlpha(hot ? 110 : 40);
        p.setPen(QPen(pen_colour, hot ? 3 : 2));
        p.setBrush(fill);
        const QPolygonF outline = t.map(codes_[i].corners);
        p.drawPolygon(outline, Qt::OddEvenFill);
        const QRectF box = outline.boundingRect();
        // The badge sits on the top left corner of the code's box, held one radius inside the
        // view: with an inset of 10, a corner at (2, 3) moves to (10, 10) and the number stays
        // whole.
        const QPointF centre(std::min(width() - inset, std::max(box.left(), inset)),
                             std::min(height() - inset, std::max(box.top(), inset)));
        paint_code_badge(p, centre, int(i) + 1);
    }
}

void paint_code_badge(QPainter& painter, const QPointF& centre, int number)
{
    const QColor colour = AppearanceSettings::instance().theme_color;
    const double r = dialog_px(10);
    const QRectF square(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    // The caller's loop goes on painting with this painter, so its pen, brush and font are put
    // back at the end.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(square);
    QFont font = painter.font();
    font.setPixelSize(dialog_px(12));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(contrast_text_color(colour));
    painter.drawText(square, Qt::AlignCenter, QString::number(number));
    painter.restore();
}

} // namespace velqa
