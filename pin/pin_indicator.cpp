#include "pin/pin_indicator.h"

#include "pin/pin_context.h"
#include "ui/kit/plain_label.h"

#include <QTimer>

namespace velqa {

namespace {

const QString INDICATOR_STYLE = QStringLiteral(".QLabel {  color: #2EC4B6;  background: rgba(0, 0, 0, 160);  "
                                               "border-radius: 4px;  padding: 2px 6px;  font-size: 12px;  "
                                               "font-weight: bold;}");

} // namespace

PinIndicator::PinIndicator(QWidget* window) : label_(new PlainLabel(window)), timer_(new QTimer(window))
{
    label_->setAlignment(Qt::AlignCenter);
    // Its style sheet comes with its first words (show): a styled widget keeps its own style and
    // rules, which most pins, never zoomed or faded, would hold for nothing.
    // A readout over the pin's corner: a press on it is the pin's (a stroke, a drag).
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->hide();
    timer_->setSingleShot(true);
    timer_->setInterval(PIN_INDICATOR_MS);
    QObject::connect(timer_, &QTimer::timeout, label_, &QLabel::hide);
}

void PinIndicator::show(const QString& text, int ms)
{
    if (label_->styleSheet().isEmpty())
        label_->setStyleSheet(INDICATOR_STYLE);
    label_->setText(text);
    label_->adjustSize();
    label_->move(8, 8);
    label_->raise();
    label_->show();
    timer_->start(ms);
}

void PinIndicator::stop()
{
    timer_->stop();
}

QString PinIndicator::text() const
{
    return label_->text();
}

bool PinIndicator::visible() const
{
    return label_->isVisible();
}

} // namespace velqa
