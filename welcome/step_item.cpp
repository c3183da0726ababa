/*
 * Draws one step bar and turns a left click or the Return, Enter or Space key into clicked(index).
 * Focus and hover changes request a repaint, and paintEvent derives the fill from hovered, current
 * and done. Nothing here writes current or done, so whoever sets them must also call update().
 */
#include "welcome/step_item.h"

#include "ui/color_text.h"
#include "ui/ui_scale_manager.h"
#include "welcome/wizard_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace velqa {

StepItem::StepItem(int index_, QWidget* parent) : QWidget(parent), index(index_)
{
    setFixedSize(dialog_px(30), dialog_px(20));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QString StepItem::fill_color() const
{
    const WizardTheme theme = WizardTheme::current();
    // Hover recolours a bar unless it is the current one: a done step takes accent_alt, a step
    // ahead takes text_soft.
    if (hovered && !current)
        return done ? theme.accent_alt : theme.text_soft;
    return current || done ? theme.accent : theme.step_idle;
}

void StepItem::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // dragging off the bar cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(index);
    QWidget::mouseReleaseEvent(event);
}

void StepItem::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        event->accept();
        emit clicked(index);
        return;
    }
    QWidget::keyPressEvent(event);
}

void StepItem::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void StepItem::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void StepItem::enterEvent(QEnterEvent* event)
{
    hovered = true;
    QWidget::enterEvent(event);
    update();
}

void StepItem::leaveEvent(QEvent* event)
{
    hovered = false;
    QWidget::leaveEvent(event);
    update();
}

void StepItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = dialog_pxf(4);
    p.setPen(Qt::NoPen);
    p.setBrush(parse_color(fill_color()));
    p.drawRoundedRect(QRectF(0, (height() - h) / 2, width(), h), h / 2, h / 2);
    if (hasFocus()) {
        p.setPen(QPen(parse_color(WizardTheme::current().accent), 1));
        p.setBrush(Qt::NoBrush);
        const double r = dialog_pxf(4);
        // Half a pixel of inset keeps the 1-wide outline inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }
}

} // namespace velqa
