/*
 * Keeps one custom colour in step with a row of preset swatches and paints it as a disc in a hue
 * ring. Both a choice in the dialog and set_color store the colour and then run mark_swatches,
 * which leaves one selection mark in the row: on a swatch or on this button. Only a choice by the
 * user emits color_changed.
 */
#include "toolbar/color_picker_button.h"

#include "toolbar/color_chooser.h"
#include "toolbar/color_row.h"
#include "ui/kit/fluent_icon.h"
#include "ui/ui_scale_manager.h"

#include <QConicalGradient>
#include <QPainter>

namespace velqa {

ColorPickerButton::ColorPickerButton(const QColor& color, bool show_alpha, int side, bool flat, bool hover_aware,
                                     QWidget* parent)
    : QPushButton(parent), color_(color), show_alpha_(show_alpha)
{
    setFixedSize(side, side);
    if (flat) {
        setFlat(true);
        setAttribute(Qt::WA_TranslucentBackground);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    }
    if (hover_aware)
        setAttribute(Qt::WA_Hover);
    connect(this, &QPushButton::clicked, this, &ColorPickerButton::choose);
}

void ColorPickerButton::choose()
{
    const std::optional<QColor> chosen = choose_color(color_, this, QString(), show_alpha_);
    if (!chosen)
        return;
    // State and marks are updated before the signal, so a listener that reads color() or
    // shows_selected() gets the new values. Accepting the same colour again still emits.
    color_ = *chosen;
    mark_swatches();
    update();
    emit color_changed(color_);
}

void ColorPickerButton::set_color(const QColor& color)
{
    color_ = color;
    mark_swatches();
    update();
}

// The bare pointers are kept and dereferenced on every later colour change, so the swatches must
// stay alive while they are in this list.
void ColorPickerButton::set_swatches(const QList<ColorSwatch*>& swatches)
{
    swatches_ = swatches;
    mark_swatches();
}

void ColorPickerButton::mark_swatches()
{
    // Only the first match is marked, so two presets of #FF0000 never both light up. rgb() leaves
    // alpha out, so a half-transparent red also matches #FF0000.
    bool matched = false;
    for (ColorSwatch* swatch : swatches_) {
        const QColor c(swatch->color_text());
        const bool same = !matched && c.rgb() == color_.rgb();
        swatch->set_selected(same);
        matched = matched || same;
    }
    selected_ = !matched;
    update();
}

void ColorPickerButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double r = ui_pxf(10);
    // With no swatches nothing can match and selected_ is true, hence the second test: a lone
    // button gets no selection ring.
    if (selected_ && !swatches_.isEmpty()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme_color(), ui_pxf(2)));
        painter.drawEllipse(centre, r + ui_pxf(3.5), r + ui_pxf(3.5));
    } else if (testAttribute(Qt::WA_UnderMouse)) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(15, 23, 42, 50), ui_pxf(1)));
        painter.drawEllipse(centre, r + ui_pxf(2.5), r + ui_pxf(2.5));
    }
    QConicalGradient ring(centre, 90);
    // Seven stops from hue 0 to 1; the last is red like the first, so the ring closes without a
    // seam.
    for (int i = 0; i <= 6; ++i)
        ring.setColorAt(i / 6.0, QColor::fromHsvF(float(i / 6.0), 0.85f, 1, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring);
    painter.drawEllipse(centre, r, r);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, r * 0.62, r * 0.62);
    QColor fill = color_;
    if (!show_alpha_)
        fill.setAlpha(255);
    painter.setBrush(fill);
    painter.drawEllipse(centre, r * 0.5, r * 0.5);
}

} // namespace velqa
