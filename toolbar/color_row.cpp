#include "toolbar/color_row.h"

#include "canvas/widgets/color_picker_button.h"
#include "toolbar/panel_helpers.h"
#include "ui/kit/fluent_icon.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QPainter>

namespace velqa {

ColorSwatch::ColorSwatch(const QString& color_text, QWidget* parent)
    : QPushButton(parent), color_text_(color_text), color_(color_text)
{
    setToolTip(color_text);
}

void ColorSwatch::set_selected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    double r = ui_pxf(10);
    painter.setBrush(Qt::NoBrush);
    if (selected_) {
        painter.setPen(QPen(theme_color(), ui_pxf(2)));
        painter.drawEllipse(centre, r + ui_pxf(3.5), r + ui_pxf(3.5));
    } else if (testAttribute(Qt::WA_UnderMouse)) {
        painter.setPen(QPen(panel_ink(50), ui_pxf(1)));
        painter.drawEllipse(centre, r + ui_pxf(2.5), r + ui_pxf(2.5));
    }
    if (isDown())
        r *= 0.9;
    painter.setPen(QPen(QColor(0, 0, 0, color_.lightness() > 240 ? 56 : 36), 1.0));
    painter.setBrush(color_);
    painter.drawEllipse(centre, r, r);
}

ColorRow::ColorRow(ColorPickerButton* button, const QStringList& colors, std::function<void(const QString&)> pick,
                   QWidget* parent)
    : QWidget(parent), button_(button)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    for (const QString& text : colors) {
        auto* swatch = new ColorSwatch(text, this);
        swatch->setFlat(true);
        swatch->setAttribute(Qt::WA_Hover);
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->setFocusPolicy(Qt::NoFocus);
        connect(swatch, &QPushButton::clicked, this, [pick, text] { pick(text); });
        layout->addWidget(swatch);
        swatches_.append(swatch);
    }
    button->set_swatches(QList<ColorSwatchMark*>(swatches_.begin(), swatches_.end()));
    apply_scale();
}

void ColorRow::apply_scale()
{
    layout()->setSpacing(ui_px(1));
    const int side = ui_px(28);
    for (ColorSwatch* swatch : swatches_)
        swatch->setFixedSize(side, side);
    button_->setFixedSize(side, side);
}

} // namespace velqa
