/*
 * Paints the two dotted handles and the popup's background, and builds the style sheet that bar
 * buttons and popup share. The handles only report: a double click or the pointer crossing the
 * popup's edge becomes a signal for the owner to act on. Colours and sizes are read when painting
 * or when a style is applied, so a theme or scale change needs a repaint and a new apply_style.
 */
#include "toolbar/toolbar_handles.h"

#include "toolbar/frosted_background.h"
#include "toolbar/panel_helpers.h"
#include "ui/kit/fluent_icon.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_scale_manager.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace velqa {

void draw_handle_dots(QPainter& painter, const QRectF& rect, const QColor& color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QPointF centre(rect.left() + rect.width() / 2, rect.top() + rect.height() / 2);
    const double radius = ui_pxf(2);
    const double d = ui_pxf(7);
    // Steps of -1, 0 and 1 put the middle dot exactly on the centre. With a radius of 2 and a
    // distance of 7 the column is 18 high, with gaps of 3 between dots.
    for (int k = -1; k <= 1; ++k)
        painter.drawEllipse(centre + QPointF(0, k * d), radius, radius);
}

namespace {

QColor handle_color()
{
    return panel_theme_dark() ? QColor(panel_icon_color()) : QColor(95, 99, 104);
}

} // namespace

QString toolbar_button_style_sheet()
{
    const QColor accent = theme_color();
    // The values fill the markers in number order, so the order of the arg calls must match:
    // radius, margin, then red, green and blue.
    return QStringLiteral("QPushButton { background-color: transparent; border: none; border-radius: %1px; "
                          "margin: %2px; padding: 0px; } "
                          "QPushButton:hover { background-color: rgba(0, 0, 0, 0.06); } "
                          "QPushButton:pressed { background-color: rgba(0, 0, 0, 0.12); } "
                          "QPushButton:checked { background-color: rgba(%3, %4, %5, 0.3); }")
        .arg(ui_px(9))
        .arg(ui_px(3))
        .arg(accent.red())
        .arg(accent.green())
        .arg(accent.blue());
}

ToolbarDragHandle::ToolbarDragHandle(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::SizeAllCursor);
}

void ToolbarDragHandle::set_moved_mark(bool moved)
{
    // An unchanged mark costs no repaint.
    if (moved_ == moved)
        return;
    moved_ = moved;
    update();
}

void ToolbarDragHandle::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A row that was not moved has no placement to give back, so the double click does nothing
    // then.
    if (event->button() == Qt::LeftButton && moved_)
        emit reset_requested();
    QWidget::mouseDoubleClickEvent(event);
}

void ToolbarDragHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    draw_handle_dots(painter, QRectF(0, 0, width(), height()), moved_ ? handle_color() : QColor(180, 184, 190));
}

ToolbarMoreHandle::ToolbarMoreHandle(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ToolbarMoreHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    draw_handle_dots(painter, QRectF(0, 0, width(), height()), handle_color());
}

ToolbarMorePopup::ToolbarMorePopup(QWidget* parent) : QWidget(parent), adjust_(new QPushButton(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Named before apply_style, whose sheet selects the button by this name.
    adjust_->setObjectName(QStringLiteral("more_adjust"));
    adjust_->setFocusPolicy(Qt::NoFocus);
    apply_style();
}

void ToolbarMorePopup::apply_style()
{
    const IconArg gear = FluentIcon::Setting;
    adjust_->setIcon(tinted_fluent_icon(&gear, panel_icon_color()));
    // The id selector outranks the plain button rule, so its side padding wins over the shared
    // 0px.
    setStyleSheet(themed_panel_sheet(
        toolbar_button_style_sheet() +
        QStringLiteral(" QPushButton#more_adjust { color: #5F6368; font-size: %1px; padding: 0px %2px; }")
            .arg(ui_px(12))
            .arg(ui_px(8))));
    adjust_->setIconSize(QSize(ui_px(14), ui_px(14)));
}

void ToolbarMorePopup::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit hover_changed(true);
}

void ToolbarMorePopup::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit hover_changed(false);
}

void ToolbarMorePopup::paintEvent(QPaintEvent*)
{
    paint_frosted_background(this);
}

} // namespace velqa
