/*
 * Shows the image about to be saved, its source and its encoded form in one shared rectangle, with
 * zoom, panning and a draggable divider between the two. The rectangle follows from image_'s size,
 * zoom_ and offset_; painting, hit tests and the cursor all derive from these three. While fit_ is
 * set, a new image or a resize recomputes the zoom, and a wheel zoom or a pan ends that until the
 * next fit. Code that changes the zoom or offset must call clamp_offset() before repainting, or
 * the image could leave the view.
 */
#include "save/save_preview_view.h"

#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

// Limits for the wheel; the lower one also holds when fitting. An image 100000 pixels wide in a
// 600 pixel view would need 0.006, gets 0.02 and has to be panned.
constexpr double kMinZoom = 0.02;
constexpr double kMaxZoom = 32.0;
constexpr int kDragNone = 0;
constexpr int kDragPan = 1;
constexpr int kDragDivider = 2;

QString tr_preview(const char* text)
{
    return tr(text, "SaveImageDialog");
}

// Two grey squares on a diagonal make the tile repeat without seams. It is painted under the image
// so that transparent pixels show.
QPixmap make_checker_tile()
{
    QPixmap tile(16, 16);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    const QColor grey(224, 224, 224);
    painter.fillRect(0, 0, 8, 8, grey);
    painter.fillRect(8, 8, 8, 8, grey);
    return tile;
}

} // namespace

SavePreviewView::SavePreviewView(QWidget* parent) : QWidget(parent), checker_(make_checker_tile())
{
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // change on hovering over the divider.
    setMouseTracking(true);
    setMinimumSize(dialog_px(320), dialog_px(240));
}

SavePreviewView::~SavePreviewView() = default;

// An image of the same size keeps the user's zoom and position, so a new estimate does not disturb
// the view. Another size drops the encoded picture, which belonged to the old one, and fits again.
void SavePreviewView::set_image(const QImage& image)
{
    if (image.size() == image_.size()) {
        image_ = image;
        if (fit_)
            fit_to_view();
        else
            update();
        return;
    }
    image_ = image;
    encoded_ = QImage();
    fit_to_view();
}

// May differ in size from the shown image: it is stretched into the same rectangle, so both sides
// of the divider line up. A null image makes painting fall back to image_.
void SavePreviewView::set_source_image(const QImage& image)
{
    source_ = image;
    update();
}

void SavePreviewView::set_encoded_image(const QImage& image)
{
    encoded_ = image;
    update();
}

void SavePreviewView::set_mode(Mode mode)
{
    mode_ = mode;
    update();
}

void SavePreviewView::set_estimating(bool estimating)
{
    if (estimating_ == estimating)
        return;
    estimating_ = estimating;
    update();
}

// Only stores the value; it reaches the image position at the next fit or clamp.
void SavePreviewView::set_top_reserve(int reserve)
{
    top_reserve_ = reserve;
}

// The area an image is fitted into. At scale 1, a 624 x 500 widget with a reserve of 40 gives x
// 12, y 52, width 600 and height 436.
QRectF SavePreviewView::view_rect() const
{
    const double m = dialog_pxf(12);
    const double top = top_reserve_ + m;
    return QRectF(m, top, width() - 2 * m, height() - m - top);
}

void SavePreviewView::fit_to_view()
{
    double zoom = 1.0;
    if (!image_.isNull()) {
        const QRectF view = view_rect();
        // The smaller ratio makes both sides fit, and the 1.0 keeps small images from being
        // enlarged. A 1200 x 600 image in a 600 x 436 view gives min(0.5, 0.727, 1) = 0.5.
        zoom = std::max(kMinZoom, std::min({view.width() / image_.width(), view.height() / image_.height(), 1.0}));
    }
    fit_ = true;
    const bool changed = zoom != zoom_;
    zoom_ = zoom;
    clamp_offset();
    // Emitted after the offset was corrected, so a slot that reads the view finds zoom and
    // position in agreement.
    if (changed)
        emit zoom_changed(zoom_);
    update();
}

void SavePreviewView::clamp_offset()
{
    const QRectF view = view_rect();
    const auto clamp_axis = [](double offset, double scaled, double origin, double extent, double widget) {
        // An axis that fits is centred in the margins whatever the offset was. The half pixel
        // absorbs rounding, since a fitted image is about as long as the extent.
        if (scaled <= extent + 0.5)
            return origin + (extent - scaled) * 0.5;
        // A longer axis may be moved across the whole widget, margins included. Scaled to 1000 in
        // a widget of 400, the offset ranges from -600 to 0, so no gap opens at either end. Taking
        // min and max with 0 keeps low <= high, which std::clamp requires, when the image is
        // longer than the view but shorter than the widget.
        const double low = std::min(0.0, widget - scaled);
        const double high = std::max(0.0, widget - scaled);
        return std::clamp(offset, low, high);
    };
    offset_.setX(clamp_axis(offset_.x(), image_.width() * zoom_, view.x(), view.width(), width()));
    offset_.setY(clamp_axis(offset_.y(), image_.height() * zoom_, view.y(), view.height(), height()));
}

double SavePreviewView::split_x() const
{
    // The ratio belongs to the image, so the divider stays on the same image column while zooming.
    // With 400 scaled pixels, ratio 0.5 and offset 50 it lies at 250; the clamp keeps it inside
    // the widget when that column is panned out.
    return std::clamp(image_.width() * zoom_ * split_ratio_ + offset_.x(), 0.0, double(width()));
}

bool SavePreviewView::hit_split_handle(const QPointF& point) const
{
    if (mode_ != Mode::Split)
        return false;
    return std::abs(point.x() - split_x()) <= dialog_pxf(6) && point.y() >= offset_.y() &&
           point.y() <= offset_.y() + image_.height() * zoom_;
}

void SavePreviewView::update_cursor(const QPointF& point)
{
    // The drag is tested as well, because a fast pointer can leave the narrow handle while still
    // holding it.
    if (hit_split_handle(point) || drag_ == kDragDivider) {
        setCursor(Qt::SplitHCursor);
        return;
    }
    if (image_.width() * zoom_ > width() || image_.height() * zoom_ > height()) {
        setCursor(drag_ == kDragPan ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        return;
    }
    unsetCursor();
}

void SavePreviewView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // One notch of a usual wheel is 120. Finer devices send parts of it: 60 gives half a step, a
    // factor of about 1.118.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0 || image_.isNull())
        return;
    const double zoom = std::clamp(std::pow(1.25, steps) * zoom_, kMinZoom, kMaxZoom);
    // At a zoom limit nothing changes, so fit_ is left as it was.
    if (zoom == zoom_)
        return;
    const QPointF p = event->position();
    // Keeps the image point under the pointer in place. Pointer 200, offset 100, zoom 1 to 1.25:
    // the point is 100 image pixels in, so the new offset is 200 - 125 = 75. The old zoom_ is
    // needed here, so it is replaced only afterwards.
    offset_ = p - (p - offset_) / zoom_ * zoom;
    zoom_ = zoom;
    fit_ = false;
    clamp_offset();
    emit zoom_changed(zoom_);
    update();
}

void SavePreviewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    drag_ = hit_split_handle(event->position()) ? kDragDivider : kDragPan;
    press_point_ = event->position();
    press_offset_ = offset_;
    update_cursor(event->position());
}

void SavePreviewView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    if (drag_ == kDragDivider) {
        const double extent = image_.width() * zoom_;
        // The extent is 0 without an image, and the test avoids dividing by it. With offset 50 and
        // extent 400, a pointer at 150 gives 0.25.
        if (extent > 0)
            split_ratio_ = std::clamp((p.x() - offset_.x()) / extent, 0.0, 1.0);
        update();
        return;
    }
    if (drag_ == kDragPan) {
        // Measured from the press and not from the last move, so distance lost to clamping does
        // not add up and the image meets the pointer again on the way back.
        offset_ = press_offset_ + (p - press_point_);
        fit_ = false;
        clamp_offset();
        update();
        return;
    }
    update_cursor(p);
}

void SavePreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    drag_ = kDragNone;
    update_cursor(event->position());
}

void SavePreviewView::mouseDoubleClickEvent(QMouseEvent*)
{
    fit_to_view();
}

// Neither branch may be skipped: the old offset was valid for the old widget size only.
void SavePreviewView::resizeEvent(QResizeEvent*)
{
    if (fit_)
        fit_to_view();
    else
        clamp_offset();
}

void SavePreviewView::paint_split(QPainter& painter, const QRectF& target, const QImage& source, const QImage& encoded,
                                  bool smooth_source)
{
    const double f = split_x();
    painter.save();
    // IntersectClip keeps the rounded frame that paintEvent() has set; replacing the clip would
    // let the image paint over the corners.
    painter.setClipRect(QRectF(0, 0, f, height()), Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth_source);
    painter.drawImage(target, source);
    painter.restore();
    painter.save();
    painter.setClipRect(QRectF(f, 0, width() - f, height()), Qt::IntersectClip);
    // Drawn with the smoothing paintEvent() chose, because restore() has undone the setting made
    // for the source half.
    painter.drawImage(target, encoded);
    painter.restore();

    // Limited to the visible part, so the round grip stays in sight. An image from -200 to 1000 in
    // a widget 500 high gives 0 to 500, with the grip at 250.
    const double top = std::max(0.0, target.top());
    const double bottom = std::min(double(height()), target.bottom());
    // The dark line is 2 wider than the white one drawn over it, which leaves an edge of 1 on each
    // side and keeps the divider visible on bright images.
    painter.setPen(QPen(QColor(0, 0, 0, 110), dialog_pxf(2) + 2));
    painter.drawLine(QPointF(f, top), QPointF(f, bottom));
    painter.setPen(QPen(Qt::white, dialog_pxf(2)));
    painter.drawLine(QPointF(f, top), QPointF(f, bottom));
    const double mid = (top + bottom) / 2;
    const double radius = dialog_pxf(9);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(f, mid), radius, radius);
    painter.setPen(QPen(QColor(60, 60, 60), dialog_pxf(1.5)));
    painter.setBrush(Qt::NoBrush);
    const double a = dialog_pxf(3);
    painter.drawPolyline(QPolygonF({QPointF(f - a, mid - a), QPointF(f - 2 * a, mid), QPointF(f - a, mid + a)}));
    painter.drawPolyline(QPolygonF({QPointF(f + a, mid - a), QPointF(f + 2 * a, mid), QPointF(f + a, mid + a)}));
    // Starts below the reserved strip at the top, or below the image's upper edge if that is
    // lower.
    const double badge_y = dialog_pxf(8) + std::max(double(top_reserve_), target.top());
    const double gap = dialog_pxf(8);
    draw_preview_badge(painter, QPointF(f - gap, badge_y), true, tr_preview("Original Image"));
    draw_preview_badge(painter, QPointF(f + gap, badge_y), false, tr_preview("Adjusted"));
}

void SavePreviewView::paintEvent(QPaintEvent*)
{
    const UIThemeTokens& tokens = theme_tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    const double radius = dialog_pxf(4);
    // The inset of 0.5 puts the 1 pixel border on whole pixels.
    frame.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), radius, radius);
    painter.fillPath(frame, parse_color(tokens.window_background));
    painter.setClipPath(frame);

    QColor dot = parse_color(tokens.control_stroke_secondary);
    dot.setAlphaF(dot.alphaF() * 0.6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    const double cell = dialog_pxf(14);
    const double d = dialog_pxf(1.8);
    for (double y = cell / 2; y < height(); y += cell)
        for (double x = cell / 2; x < width(); x += cell)
            painter.drawEllipse(QRectF(x - d / 2, y - d / 2, d, d));

    if (!image_.isNull()) {
        const QRectF target(offset_.x(), offset_.y(), image_.width() * zoom_, image_.height() * zoom_);
        painter.fillRect(target, QBrush(checker_));
        // Smooths only when shrinking; at 1 and above the image pixels stay sharp, so encoding
        // damage can be judged.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1);
        const QImage& source = source_.isNull() ? image_ : source_;
        const QImage& encoded = encoded_.isNull() ? image_ : encoded_;
        // A source of another size is resampled even at zoom 1, so it is smoothed there too.
        const bool smooth_source = zoom_ < 1 || source.size() != encoded.size();
        if (mode_ == Mode::Source) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth_source);
            painter.drawImage(target, source);
        } else if (mode_ == Mode::Encoded) {
            painter.drawImage(target, encoded);
        } else {
            paint_split(painter, target, source, encoded, smooth_source);
        }
        if (estimating_)
            draw_preview_badge(painter, QPointF(width() - dialog_pxf(10), height() - dialog_pxf(30)), true,
                               tr_preview("Estimating..."));
    }

    // The border comes last and without the clip, which runs along the middle of the line and
    // would cut off its outer half.
    painter.setClipping(false);
    painter.setPen(QPen(parse_color(tokens.card_stroke), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(frame);
}

// The anchor is the top right corner when right_aligned, else the top left. At scale 1, a text 50
// wide makes a badge 66 wide, so a right anchor at 300 puts it from 234 to 300. The painter's
// state is restored, so callers may draw on without resetting it.
void draw_preview_badge(QPainter& painter, QPointF anchor, bool right_aligned, const QString& text)
{
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(dialog_px(11));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double height = metrics.height() + 2 * dialog_pxf(3);
    const double width = metrics.horizontalAdvance(text) + 2 * dialog_pxf(8);
    const double left = right_aligned ? anchor.x() - width : anchor.x();
    const QRectF rect(left, anchor.y(), width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawRoundedRect(rect, height / 2, height / 2);
    painter.setPen(Qt::white);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

} // namespace velqa
