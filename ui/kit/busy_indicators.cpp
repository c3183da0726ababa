/*
 * Shows that work is going on, as a ring painted over a button or as a slim bar. Both wait on a
 * single-shot timer before appearing, so work that ends within the delay shows nothing. Both
 * switch between measured progress and an endless motion by whether the reported total is above
 * zero. The ring is driven by a second timer, whose ticks ease the shown progress and request a
 * repaint.
 */
#include "ui/kit/busy_indicators.h"

#include "ui/kit/fluent_icon.h"
#include "ui/ui_scale_manager.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velqa {

BusyRing::BusyRing(QAbstractButton* target) : QWidget(target), target_(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(0, 0, target->width(), target->height());
    target->installEventFilter(this);
    // An explicitly hidden child stays hidden when its parent is shown, so the ring waits for
    // on_delay.
    hide();
    delay_timer_.setSingleShot(true);
    frame_timer_.setInterval(kFrameInterval);
    connect(&delay_timer_, &QTimer::timeout, this, &BusyRing::on_delay);
    connect(&frame_timer_, &QTimer::timeout, this, &BusyRing::on_frame);
}

void BusyRing::setBusy(bool busy)
{
    if (busy) {
        // Repeated calls during the delay do not restart it, so frequent reports cannot put the
        // ring off.
        if (!isVisible() && !delay_timer_.isActive())
            delay_timer_.start(kShowDelay);
        return;
    }
    delay_timer_.stop();
    frame_timer_.stop();
    determinate_ = false;
    shown_progress_ = 0;
    hide();
}

void BusyRing::setProgress(int done, int total)
{
    if (total > 0) {
        determinate_ = true;
        target_progress_ = std::clamp(static_cast<double>(done) / total, 0.0, 1.0);
        return;
    }
    determinate_ = false;
    shown_progress_ = 0;
}

void BusyRing::on_delay()
{
    // Starts the spin at 12 o'clock, as arc_angles counts from this moment.
    clock_.restart();
    setGeometry(0, 0, target_->width(), target_->height());
    show();
    raise();
    frame_timer_.start();
}

void BusyRing::on_frame()
{
    // Covers a fifth of the remaining way per frame: towards 1.0 it shows 0.2, 0.36, 0.488.
    if (determinate_)
        shown_progress_ += (target_progress_ - shown_progress_) * 0.2;
    update(ring_rect().toAlignedRect().adjusted(-2, -2, 2, 2));
}

bool BusyRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == target_ && event->type() == QEvent::Resize)
        setGeometry(0, 0, target_->width(), target_->height());
    // Lets the button handle its own events, the resize included.
    return false;
}

QRectF BusyRing::ring_rect() const
{
    const int w = width();
    const int h = height();
    const int limit = std::min(w, h) - ui_px(2) - 2;
    const int d = std::min(2 * ui_px(4) + target_->iconSize().width(), limit);
    // The integer division puts the centre on a half pixel for even and odd sizes alike: width 32
    // gives 15.5, width 33 gives 16.5.
    const double cx = (w - 1) / 2 + 0.5;
    const double cy = (h - 1) / 2 + 0.5;
    return QRectF(cx - d / 2.0, cy - d / 2.0, d, d);
}

std::pair<int, int> BusyRing::arc_angles(qint64 elapsed_ms) const
{
    // Angles are in sixteenths of a degree, 1440 being 12 o'clock and negative spans running
    // clockwise. Half done gives -2880, and 12 degrees is the least, so that the arc shows at
    // zero. The endless arc spans 100 degrees and turns once in 900 ms: after 225 ms it starts at
    // 0, which is 3 o'clock.
    if (determinate_)
        return {1440, static_cast<int>(-16 * std::max(360 * shown_progress_, 12.0))};
    const qint64 turn = (elapsed_ms % 900) * 360 / 900;
    return {static_cast<int>(1440 - 16 * turn), -1600};
}

void BusyRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = theme_color().darker(140);
    QColor track = color;
    track.setAlpha(60);
    const QRectF rect = ring_rect();
    const int pen_width = ui_px(2);
    painter.setPen(QPen(track, pen_width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(rect);
    painter.setPen(QPen(color, pen_width, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    const auto [start, span] = arc_angles(clock_.isValid() ? clock_.elapsed() : 0);
    painter.drawArc(rect, start, span);
}

WaitBar::WaitBar(QWidget* parent, const QSize& size) : QProgressBar(parent)
{
    // Without a parent the bar is a small window of its own; inside one it lets clicks through.
    if (!parent) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setFixedSize(size);
    setRange(0, 100);
    setTextVisible(false);
    setStyleSheet(QStringLiteral("QProgressBar { background: rgba(0, 0, 0, 45); border-radius: %1px; border: none; }"
                                 "QProgressBar::chunk { background: #2196F3; border-radius: %1px; }")
                      .arg(size.height() / 2));
    delay_timer_.setSingleShot(true);
    connect(&delay_timer_, &QTimer::timeout, this, [this] {
        show();
        raise();
    });
}

void WaitBar::showDelayed(int milliseconds)
{
    if (isVisible() || delay_timer_.isActive())
        return;
    delay_timer_.start(milliseconds);
}

void WaitBar::finish()
{
    delay_timer_.stop();
    hide();
}

void WaitBar::setProgress(int done, int total)
{
    if (total > 0) {
        // A maximum of 0 marks the endless mode, and the range must be restored first, as
        // QProgressBar ignores values outside it. 3 of 8 gives 37.
        if (maximum() == 0)
            setRange(0, 100);
        setValue(static_cast<int>(std::clamp(done, 0, total) * 100.0 / total));
        return;
    }
    if (maximum() != 0)
        setRange(0, 0);
}

void WaitBar::centerAt(const QPoint& point)
{
    // The point is in the parent's coordinates, or the screen's without a parent.
    move(point - QPoint(width() / 2, height() / 2));
}

} // namespace velqa
