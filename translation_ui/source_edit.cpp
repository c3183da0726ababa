#include "translation_ui/source_edit.h"

#include "ui/i18n.h"

#include <QEvent>
#include <QKeyEvent>
#include <QStyle>

namespace velqa {

void SourceEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        emit translate_shortcut();
        event->accept();
        return;
    }
    TextEdit::keyPressEvent(event);
}

bool FocusPane::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        setProperty("focused", event->type() == QEvent::FocusIn);
        style()->unpolish(this);
        style()->polish(this);
    }
    return QFrame::eventFilter(watched, event);
}

EllipsisAnimator::EllipsisAnimator(QObject* parent, std::function<void(const QString&)> setter)
    : QObject(parent), setter_(std::move(setter))
{
    timer_.setInterval(320);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &EllipsisAnimator::tick);
}

void EllipsisAnimator::start()
{
    step_ = 0;
    timer_.start();
}

void EllipsisAnimator::stop()
{
    timer_.stop();
    step_ = 0;
}

QString EllipsisAnimator::frame_text(int step)
{
    QString word = velqa::tr("Translating...", "TranslationDialog");
    static const QString kDots = QStringLiteral(".\u3002\u2026");
    while (!word.isEmpty() && kDots.contains(word.back()))
        word.chop(1);
    return word + QString(step, '.');
}

void EllipsisAnimator::tick()
{
    step_ = (step_ + 1) % 4;
    if (setter_)
        setter_(frame_text(step_));
}

} // namespace velqa
