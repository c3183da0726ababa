#include "pin/text_pin_scroll_bar.h"

#include <QPainter>

#include <algorithm>

namespace velqa {

namespace {

constexpr int BAR_WIDTH = 6;
constexpr int BAR_MARGIN = 3;
constexpr int MIN_THUMB = 24;

} // namespace

TextPinScrollBar::TextPinScrollBar(QWidget* window) : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TextPinScrollBar::show_position(double start, double share)
{
    start_ = std::clamp(start, 0.0, 1.0);
    share_ = std::clamp(share, 0.0, 1.0);
    const QWidget* window = parentWidget();
    setGeometry(window->width() - BAR_WIDTH - BAR_MARGIN, BAR_MARGIN, BAR_WIDTH,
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
    const double travel = share_ < 1 ? start_ / (1 - share_) : 0;
    return QRectF(x(), y() + room * std::clamp(travel, 0.0, 1.0), width(), length);
}

void TextPinScrollBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Grey that reads on the white page at any opacity of the pin.
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.drawRoundedRect(rect(), BAR_WIDTH / 2.0, BAR_WIDTH / 2.0);
    painter.setBrush(QColor(0, 0, 0, 110));
    painter.drawRoundedRect(thumb().translated(-pos()), BAR_WIDTH / 2.0, BAR_WIDTH / 2.0);
}

} // namespace velqa
