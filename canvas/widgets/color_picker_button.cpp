/*
 * Shows one colour and lets the user change it through a chooser shared by all buttons. A new
 * colour, whether set by code or picked, takes the same path: store it, mark the matching preset
 * swatch, then refresh the look. Only a pick also emits color_changed, so code can call set_color
 * from a handler without causing a loop. Ring mode repaints by hand in paintEvent, while swatch
 * mode leaves the drawing to QPushButton and a style sheet.
 */
#include "canvas/widgets/color_picker_button.h"

#include "ui/kit/fluent_icon.h"

#include <QColorDialog>
#include <QConicalGradient>
#include <QPainter>
#include <QPointer>

namespace velqa {

namespace {

// Returned by reference, so set_color_chooser replaces the one instance that every button uses.
ColorChooser& chooser()
{
    static ColorChooser installed = [](const QColor& initial, QWidget* parent, const QString& title,
                                       bool allow_alpha) -> std::optional<QColor> {
        const QColorDialog::ColorDialogOptions options =
            allow_alpha ? QColorDialog::ShowAlphaChannel : QColorDialog::ColorDialogOptions();
        const QColor picked = QColorDialog::getColor(initial, parent, title, options);
        // Qt reports a cancelled dialog as an invalid colour.
        if (!picked.isValid())
            return std::nullopt;
        return picked;
    };
    return installed;
}

QString swatch_sheet(const QColor& color)
{
    const QString fill = color.name(QColor::HexRgb);
    // The border must stand out from the fill: black (lightness 0) gets the darker grey, white
    // (255) the lighter one.
    const QString border = color.lightness() <= 200 ? QStringLiteral("#333333") : QStringLiteral("#888888");
    return QStringLiteral("QPushButton { background-color: %1; border: 2px solid %2; border-radius: 3px; }"
                          "QPushButton:hover { background-color: %1; border: 2px solid #000; }"
                          "QPushButton:pressed { background-color: %1; border: 3px solid #000; }")
        .arg(fill, border);
}

} // namespace

QConicalGradient hue_gradient(QPointF centre)
{
    QConicalGradient gradient(centre, 90);
    // Seven stops, 60 degrees of hue apart. The last is 360 % 360 = 0, the same red as the first,
    // so the circle closes without a seam.
    for (int i = 0; i <= 6; ++i)
        gradient.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 255, 255));
    return gradient;
}

ColorPickerButton::ColorPickerButton(const QColor& color, bool allow_alpha, int side, bool ring, QWidget* parent)
    : QPushButton(parent), color_(color), allow_alpha_(allow_alpha), ring_(ring)
{
    setFixedSize(side, side);
    if (ring_) {
        setFlat(true);
        // Makes Qt repaint when the pointer enters or leaves, which paint_ring needs for its hover
        // outline.
        setAttribute(Qt::WA_Hover);
        setAttribute(Qt::WA_TranslucentBackground);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    } else {
        apply_swatch_style();
    }
    connect(this, &QPushButton::clicked, this, &ColorPickerButton::on_clicked);
}

void ColorPickerButton::set_color_chooser(ColorChooser replacement)
{
    chooser() = std::move(replacement);
}

void ColorPickerButton::set_color(const QColor& color)
{
    color_ = color;
    sync_swatches();
    refresh_look();
}

void ColorPickerButton::set_swatches(const QList<ColorSwatchMark*>& swatches)
{
    // The pointers are kept but not owned: the swatches must outlive their use here, or the list
    // must be replaced before they go.
    swatches_ = swatches;
    sync_swatches();
}

void ColorPickerButton::on_clicked()
{
    // The chooser may run its own event loop, in which this button can be destroyed. The guard
    // turns null then, and no member may be touched afterwards.
    QPointer<ColorPickerButton> guard(this);
    const std::optional<QColor> picked = chooser() ? chooser()(color_, this, QString(), allow_alpha_) : std::nullopt;
    if (!picked || !guard)
        return;
    color_ = *picked;
    sync_swatches();
    refresh_look();
    emit color_changed(color_);
}

void ColorPickerButton::sync_swatches()
{
    if (swatches_.isEmpty())
        return;
    bool matched = false;
    for (ColorSwatchMark* swatch : swatches_) {
        // Only the first match is marked, so two equal presets never both look selected. rgb()
        // ignores alpha, so a half transparent red still matches the red preset.
        const bool same = !matched && QColor(swatch->color_name()).rgb() == color_.rgb();
        swatch->set_selected(same);
        matched = matched || same;
    }
    // The button itself counts as selected when no preset matches; it repaints only when that
    // changes.
    if (custom_selected_ != !matched) {
        custom_selected_ = !matched;
        update();
    }
}

void ColorPickerButton::refresh_look()
{
    if (ring_)
        update();
    else
        apply_swatch_style();
}

void ColorPickerButton::apply_swatch_style()
{
    const QString sheet = swatch_sheet(color_);
    // Setting a style sheet makes Qt style the widget again, so an equal one is skipped. The sheet
    // holds no alpha, so a change of alpha alone stops here.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

void ColorPickerButton::paintEvent(QPaintEvent* event)
{
    if (!ring_) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    paint_ring(painter);
}

void ColorPickerButton::paint_ring(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(width(), height());
    const QPointF c(width() / 2.0, height() / 2.0);
    // All sizes are in 28ths of the shorter side, so the drawing scales: a 56 pixel button has a
    // unit of 2.
    const double unit = s / 28.0;
    painter.setBrush(Qt::NoBrush);
    if (custom_selected_) {
        painter.setPen(QPen(theme_color(), 2 * unit, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawEllipse(c, 13.5 * unit, 13.5 * unit);
    } else if (underMouse()) {
        painter.setPen(QPen(QColor(15, 23, 42, 50), 1));
        painter.drawEllipse(c, 12.5 * unit, 12.5 * unit);
    }
    const double outer = 10 * unit * (isDown() ? 0.9 : 1.0);
    const double ring_width = 2.4 * unit;
    painter.setPen(QPen(QBrush(hue_gradient(c)), ring_width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // A pen is centred on its path, so the radius is pulled in by half the ring's width. With a
    // unit of 1 the ring covers 7.6 to 10, and the disc ends at 6.1, leaving a gap of 1.5.
    const double ring_radius = outer - ring_width / 2;
    painter.drawEllipse(c, ring_radius, ring_radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    const double disc = outer - ring_width - 1.5 * unit;
    painter.drawEllipse(c, disc, disc);
}

} // namespace velqa
