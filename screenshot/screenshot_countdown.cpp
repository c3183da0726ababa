#include "screenshot/screenshot_countdown.h"

#include "core/window_helpers.h"
#include "ui/ui_scale_manager.h"

#include <QPainter>
#include <QScreen>

namespace velqa {

namespace {

// The centre of inclusive integer edges, truncated toward zero.
QPoint centre_of(const QRect& r)
{
    return {(r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2};
}

} // namespace

ScreenshotCountdown::ScreenshotCountdown(QScreen* screen, int seconds)
    : QLabel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      remaining_(seconds)
{
    setObjectName(QStringLiteral("screenshotCountdown"));
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAlignment(Qt::AlignCenter);
    setFixedSize(ui_px(96), ui_px(96));
    setStyleSheet(QStringLiteral("QLabel { color: white; font-size: %1px; font-weight: bold; }").arg(ui_px(56)));
    setText(QString::number(remaining_));
    if (screen)
        move(pos() + centre_of(screen->geometry()) - centre_of(geometry()));
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &ScreenshotCountdown::tick);
    show();
    set_window_excluded_from_capture(winId(), true);
    timer_.start();
}

ScreenshotCountdown::~ScreenshotCountdown()
{
    set_window_excluded_from_capture(winId(), false);
}

void ScreenshotCountdown::tick()
{
    --remaining_;
    if (remaining_ > 0) {
        setText(QString::number(remaining_));
        return;
    }
    timer_.stop();
    // A badge that hid first would leave the capture guessing when the compositor has drawn what
    // was under it (the server may paint the root's background there first, and that repaint
    // looks like any other). Left out as an excluded window, its place is watched until the
    // compositor repainted it without the badge.
    if (!window_system().compositor_running())
        hide();
    emit finished();
    hide();
}

void ScreenshotCountdown::showEvent(QShowEvent* event)
{
    remove_window_dwm_frame(winId());
    QLabel::showEvent(event);
}

void ScreenshotCountdown::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(20, 24, 30, 210));
        painter.drawEllipse(rect());
    }
    QLabel::paintEvent(event);
}

} // namespace velqa
