/*
 * Maps frame indices to pixels and back, and turns mouse input into trim and seek signals. A press
 * picks what happens: on a handle it sets dragging_, which the moves then follow until release
 * clears it; elsewhere it emits one seek. The slider changes its own trim fields while dragging
 * but leaves current to its owner.
 */
#include "gif/range_slider.h"

#include "ui/ui_scale_manager.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

int margin()
{
    return ui_px(10);
}

QPoint range_slider_rounded(QPointF p)
{
    return {int(std::round(p.x())), int(std::round(p.y()))};
}

} // namespace

RangeSlider::RangeSlider(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(ui_px(32));
    setMinimumWidth(ui_px(200));
}

int RangeSlider::x_for_index(int index) const
{
    const int m = margin();
    // A single frame has no span to divide by, so it sits at the left end.
    if (frame_count <= 1)
        return m;
    // With 101 frames, a width of 220 and a margin of 10, index 50 lands at 10 + 0.5 * 200 = 110,
    // and index_at(110) gives 50 back.
    return m + int(index / double(frame_count - 1) * (width() - 2 * m));
}

int RangeSlider::index_at(int x) const
{
    const int m = margin();
    // At least 1, so a very narrow widget cannot cause a division by zero.
    const int usable = std::max(width() - 2 * m, 1);
    // Clamped, so a drag beyond either end of the track stays on the first or last frame.
    const double r = std::clamp((x - m) / double(usable), 0.0, 1.0);
    return int(round_half_even((frame_count - 1) * r));
}

QRect RangeSlider::handle_rect(int index) const
{
    const int w = ui_px(10), h = ui_px(20);
    return {x_for_index(index) - w / 2, (height() - h) / 2, w, h};
}

void RangeSlider::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = range_slider_rounded(event->position());
    const int pad = ui_px(4);
    // The padding makes the handles easier to hit than they look. The start handle is tested
    // first, so it wins where the two overlap.
    if (handle_rect(trim_start).adjusted(-pad, -pad, pad, pad).contains(p))
        dragging_ = QStringLiteral("start");
    else if (handle_rect(trim_end).adjusted(-pad, -pad, pad, pad).contains(p))
        dragging_ = QStringLiteral("end");
    else
        emit seek_requested(index_at(p.x()));
    QWidget::mousePressEvent(event);
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event)
{
    // A press outside the handles leaves this empty, so dragging from there neither trims nor
    // seeks again.
    if (!dragging_.isEmpty()) {
        const int i = index_at(range_slider_rounded(event->position()).x());
        // The handles cannot cross or meet: with trim_end at 50, a drag to 60 stops the start at
        // 49. The outer limit comes last, so a single frame still yields 0 for both ends.
        if (dragging_ == QLatin1String("start"))
            trim_start = std::max(std::min(i, trim_end - 1), 0);
        else
            trim_end = std::min(std::max(i, trim_start + 1), frame_count - 1);
        emit trim_changed(trim_start, trim_end);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void RangeSlider::mouseReleaseEvent(QMouseEvent* event)
{
    dragging_.clear();
    QWidget::mouseReleaseEvent(event);
}

void RangeSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int m = margin();
    const int t = ui_px(6);
    const int y = (height() - t) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#DCDCDC")));
    painter.drawRoundedRect(QRect(m, y, width() - 2 * m, t), 3, 3);
    painter.setBrush(QColor(33, 150, 243, 120));
    const int left = x_for_index(trim_start);
    painter.drawRoundedRect(QRect(left, y, x_for_index(trim_end) - left, t), 3, 3);
    const QColor handle(QStringLiteral("#2196F3"));
    painter.setBrush(handle);
    painter.setPen(QPen(handle.darker(120), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (const int index : {trim_start, trim_end})
        painter.drawRoundedRect(handle_rect(index), 2, 2);
    // Clears the handles' outline before the playhead, which is drawn last to stay visible above
    // them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#F44336")));
    const int head_w = ui_px(4), head_h = ui_px(20);
    painter.drawRoundedRect(QRect(x_for_index(current) - head_w / 2, (height() - head_h) / 2, head_w, head_h), 2, 2);
}

} // namespace velqa
