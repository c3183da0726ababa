/*
 * Paints and drives the pill-shaped controls: a number stepper, a combo box and a plain frame. In
 * the stepper, arrow clicks and the wheel go through step_by() to set_value(), the one place that
 * clamps, relabels and emits. apply_style() refreshes fonts, arrows and geometry for the current
 * scale, and layout_parts() runs again on each resize. The paint methods read the under-mouse
 * state, which is why the constructors turn on hover tracking.
 */
#include "toolbar/panel_controls.h"

#include "toolbar/panel_helpers.h"
#include "ui/color_text.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace velqa {

namespace {

// Paints at three times the size with a pixel ratio of 3, so coordinates stay in w × h units: 8 ×
// 13 gives a 24 × 39 pixmap. The up arrow is drawn near the bottom edge and the down arrow near
// the top, which brings the two close together when the buttons are stacked.
QPixmap chevron_pixmap(bool up, int w, int h)
{
    QPixmap pixmap(int(round_half_even(w * 3.0)), int(round_half_even(h * 3.0)));
    pixmap.setDevicePixelRatio(3);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(panel_icon_color()), ui_pxf(1.4), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double y0 = up ? h - ui_pxf(2.2) : ui_pxf(2.2);
    const double y1 = up ? h - ui_pxf(5) : ui_pxf(5);
    const QPointF points[] = {{0.12 * w, y0}, {0.5 * w, y1}, {0.88 * w, y0}};
    painter.drawPolyline(points, 3);
    return pixmap;
}

QToolButton* make_arrow_button(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    // A held button keeps sending clicked, first after 300 ms and then every 60 ms, so holding an
    // arrow runs through the values.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(300);
    button->setAutoRepeatInterval(60);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

void style_arrow_button(QToolButton* button, bool up)
{
    const int w = ui_px(8);
    const int h = ui_px(13);
    button->setIcon(QIcon(chevron_pixmap(up, w, h)));
    button->setIconSize(QSize(w, h));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The leading dot limits the rules to QToolButton itself and leaves out its subclasses.
    set_style_sheet_if_changed(
        button, QStringLiteral(".QToolButton { background: transparent; border: none; border-radius: %1px; } "
                               ".QToolButton:hover { background: rgba(15, 23, 42, 0.08); }")
                    .arg(ui_px(4)));
}

// value is stored as given, so it should already lie within the range; clamping happens in
// set_value(). An indicator other than "width" or "opacity" becomes empty, and no room is kept for
// it.
StepperWidget::StepperWidget(int value, int minimum, int maximum, const QString& suffix, QWidget* parent,
                             const QString& indicator)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), value_(value), suffix_(suffix),
      indicator_(indicator == QLatin1String("width") || indicator == QLatin1String("opacity") ? indicator : QString()),
      label_(new PlainLabel(this)), up_(make_arrow_button(this)), down_(make_arrow_button(this))
{
    setAttribute(Qt::WA_Hover);
    label_->setAlignment(Qt::AlignCenter);
    connect(up_, &QToolButton::clicked, this, [this] { step_by(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step_by(-1); });
    apply_style();
    update_label();
}

// Emits only when the clamped value differs. At a maximum of 72, stepping up from 72 clamps back
// to 72 and stays silent. The field and label are updated first, so a slot that reads the stepper
// sees the new value.
void StepperWidget::set_value(int value)
{
    const int v = std::clamp(value, minimum_, maximum_);
    if (v == value_) {
        update_label();
        return;
    }
    value_ = v;
    update_label();
    emit valueChanged(v);
}

void StepperWidget::step_by(int delta)
{
    set_value(value_ + delta);
}

void StepperWidget::set_stepper_width(int pixels)
{
    setFixedWidth(pixels);
    apply_style();
}

void StepperWidget::set_tooltip(const QString& text)
{
    setToolTip(text);
    label_->setToolTip(text);
    up_->setToolTip(text);
    down_->setToolTip(text);
}

void StepperWidget::apply_style()
{
    setFixedHeight(ui_px(26));
    set_class_style_sheet(label_, QStringLiteral("background: transparent; color: %1; border: none; font-family: %2; "
                                                 "font-size: %3px; font-weight: bold;")
                                      .arg(panel_text_color(), panel_font_family)
                                      .arg(ui_px(12)));
    style_arrow_button(up_, true);
    style_arrow_button(down_, false);
    layout_parts();
}

void StepperWidget::update_label()
{
    // The suffix goes in last, so a percent sign in it is not taken for a placeholder.
    label_->setText(QStringLiteral("%1%2").arg(value_).arg(suffix_));
}

int StepperWidget::indicator_width() const
{
    return indicator_.isEmpty() ? 0 : ui_px(18);
}

// Unscaled, a 100-wide stepper with an indicator gives the label 100 - 18 - 16 = 66 and puts
// 13-wide arrows at x = 84, with 3 left at the right edge. The lower arrow takes g - g / 2, so an
// odd height loses no pixel: 39 splits into 19 and 20.
void StepperWidget::layout_parts()
{
    const int g = ui_px(26);
    const int t = (height() - g) / 2;
    const int i = indicator_width();
    const int arrows = ui_px(16);
    label_->setGeometry(i, t, std::max(ui_px(26), width() - i - arrows), g);
    const int button_width = arrows - ui_px(3);
    up_->setGeometry(width() - arrows, t, button_width, g / 2);
    down_->setGeometry(width() - arrows, t + g / 2, button_width, g - g / 2);
}

void StepperWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layout_parts();
}

void StepperWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int g = ui_px(26);
    const int t = (height() - g) / 2;
    const int i = indicator_width();
    // The pill begins to the right of the indicator, which is drawn on the bare background.
    fill_pill(painter, QRectF(i, t, width() - i, g), testAttribute(Qt::WA_UnderMouse));
    const double cy = t + g / 2;
    const QColor icon(panel_icon_color());
    if (indicator_ == QLatin1String("width")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(icon);
        // The three bars get thicker from top to bottom.
        const double heights[] = {ui_pxf(1.2), ui_pxf(2.2), ui_pxf(3.4)};
        for (int k = 0; k < 3; ++k) {
            const double top = cy - ui_pxf(5.5) + k * ui_pxf(4.6);
            painter.drawRoundedRect(QRectF(0, top, ui_pxf(12), heights[k]), ui_pxf(1), ui_pxf(1));
        }
    } else if (indicator_ == QLatin1String("opacity")) {
        const double r = ui_pxf(5.4);
        const QPointF centre(ui_pxf(6), cy);
        painter.setPen(QPen(icon, ui_pxf(1.4)));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, r, r);
        QPainterPath half;
        half.moveTo(centre);
        // The arc starts at twelve o'clock and sweeps 180 degrees counter-clockwise, so the left
        // half of the ring is filled.
        half.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 90, 180);
        half.closeSubpath();
        painter.setBrush(icon);
        painter.drawPath(half);
    }
}

// One event is one step, however large its delta, and a purely sideways scroll changes nothing.
// Accepting the event keeps a scrollable parent from moving too.
void StepperWidget::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta > 0)
        step_by(1);
    else if (delta < 0)
        step_by(-1);
    event->accept();
}

PillComboBox::PillComboBox(QWidget* parent, Qt::Alignment alignment) : QComboBox(parent), alignment_(alignment)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void PillComboBox::set_item_painter(ItemPainter painter)
{
    item_painter_ = std::move(painter);
    update();
}

// Replaces the style's own drawing. An item painter takes precedence, then the entry's icon, and
// text is used when there is no icon. Unscaled, a width of 120 leaves the content x = 14 to 90,
// with the chevron centred at 104.5.
void PillComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    fill_pill(painter, r, testAttribute(Qt::WA_UnderMouse));
    const QRectF content(r.x() + ui_pxf(14), r.y(), r.width() - ui_pxf(30) - ui_pxf(14), r.height());
    if (item_painter_) {
        item_painter_(&painter, content, currentData(Qt::UserRole));
    } else if (itemIcon(currentIndex()).isNull()) {
        painter.setPen(QColor(panel_text_color()));
        painter.setFont(font());
        const QString text = fontMetrics().elidedText(currentText(), Qt::ElideRight, int(content.width()));
        painter.drawText(content, int(alignment_ | Qt::AlignVCenter), text);
    } else {
        itemIcon(currentIndex()).paint(&painter, content.toRect(), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    }
    painter.setPen(QPen(QColor(panel_icon_color()), ui_pxf(1.4), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const double cx = r.x() + r.width() - ui_pxf(15.5);
    const double cy = r.center().y();
    const QPointF chevron[] = {
        {cx - ui_pxf(3.5), cy - ui_pxf(1.8)}, {cx, cy + ui_pxf(1.8)}, {cx + ui_pxf(3.5), cy - ui_pxf(1.8)}};
    painter.drawPolyline(chevron, 3);
}

PillFrame::PillFrame(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    apply_scale();
}

// Only the height is fixed here; the width is left to the layout.
void PillFrame::apply_scale()
{
    setFixedHeight(ui_px(26));
}

void PillFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fill_pill(painter, rect(), testAttribute(Qt::WA_UnderMouse));
}

} // namespace velqa
