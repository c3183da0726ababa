/*
 * Draws a thin scroll thumb at the right edge of its parent window and turns drags into scroll
 * positions. Positions are fractions of the page: start_ is the window's top and share_ the part
 * it covers, so the furthest start is 1 - share_. A drag only reports the wanted start through
 * moved_; the thumb follows once show_position is called.
 */
#include "pin/content/text_pin_scroll_bar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace velqa {

namespace {

// The bar drawn at the right of a wider strip that takes the pointer.
constexpr int BAR_WIDTH = 6;
constexpr int GRIP_WIDTH = 14;
constexpr int BAR_MARGIN = 3;
constexpr int MIN_THUMB = 24;

} // namespace

TextPinScrollBar::TextPinScrollBar(QWidget* window, std::function<void(double start)> moved)
    : QWidget(window), moved_(std::move(moved))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::ArrowCursor);
}

// The geometry comes from the parent's present size, so a resized window needs another call.
void TextPinScrollBar::show_position(double start, double share)
{
    start_ = std::clamp(start, 0.0, 1.0);
    share_ = std::clamp(share, 0.0, 1.0);
    const QWidget* window = parentWidget();
    setGeometry(window->width() - GRIP_WIDTH - BAR_MARGIN, BAR_MARGIN, GRIP_WIDTH,
                std::max(1, window->height() - 2 * BAR_MARGIN));
    if (isHidden()) {
        raise();
        show();
    }
    update();
}

QRectF TextPinScrollBar::thumb() const
{
    const double track = height();
    const double length = std::min(track, std::max<double>(MIN_THUMB, track * share_));
    const double room = track - length;
    // Scales start_ by its furthest value; the guard avoids dividing by zero when the whole page
    // shows. With track 400, share 0.25 and start 0.375, the thumb is 100 long and its top lies at
    // 300 * 0.5 = 150.
    const double travel = share_ < 1 ? start_ / (1 - share_) : 0;
    return QRectF(width() - BAR_WIDTH, room * std::clamp(travel, 0.0, 1.0), BAR_WIDTH, length);
}

// Inverse of thumb(): in that example a top of 150 gives 0.5 * 0.75 = 0.375. A thumb filling the
// track has no room to move and gives 0.
double TextPinScrollBar::start_at(double thumb_top) const
{
    const double room = height() - thumb().height();
    if (room <= 0)
        return 0;
    return std::clamp(thumb_top / room, 0.0, 1.0) * (1 - share_);
}

void TextPinScrollBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Grey that reads on the white page at any opacity of the pin.
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.drawRoundedRect(QRectF(width() - BAR_WIDTH, 0, BAR_WIDTH, height()), BAR_WIDTH / 2.0, BAR_WIDTH / 2.0);
    painter.setBrush(QColor(0, 0, 0, grip_ ? 160 : 110));
    painter.drawRoundedRect(thumb(), BAR_WIDTH / 2.0, BAR_WIDTH / 2.0);
}

void TextPinScrollBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const double y = event->position().y();
    const QRectF shown = thumb();
    // Beside the thumb: the thumb comes under the pointer first, then follows it.
    if (y < shown.top() || y > shown.bottom()) {
        if (moved_)
            moved_(start_at(y - shown.height() / 2));
        grip_ = thumb().height() / 2;
    } else {
        grip_ = y - shown.top();
    }
    update();
    event->accept();
}

void TextPinScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    // grip_ holds the pointer's distance below the thumb's top during a drag. The test is for its
    // presence, so a grip of 0 still drags.
    if (!grip_ || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    if (moved_)
        moved_(start_at(event->position().y() - *grip_));
    event->accept();
}

void TextPinScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!grip_) {
        event->ignore();
        return;
    }
    grip_.reset();
    update();
    event->accept();
}

} // namespace velqa
