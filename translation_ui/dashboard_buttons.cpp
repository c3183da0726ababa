#include "translation_ui/dashboard_buttons.h"

#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QPainter>
#include <QPainterPath>

namespace velqa {

namespace {

constexpr const char* kContext = "TranslationDialog";

// The glyphs are drawn in a 30 x 30 design space, scaled with the dialog.
void draw_glyph(QPainter& p, const QString& name, const QColor& stroke)
{
    if (name == QLatin1String("copy")) {
        p.drawRoundedRect(QRectF(7.5, 6.5, 11, 12), 2, 2);
        p.drawRoundedRect(QRectF(11.5, 10.5, 11, 12), 2, 2);
    } else if (name == QLatin1String("speak")) {
        const QPointF horn[] = {{6.5, 11.5}, {10, 11.5}, {14.5, 7}, {14.5, 22}, {10, 17.5}, {6.5, 17.5}};
        p.drawPolygon(horn, int(std::size(horn)));
        p.drawArc(QRectF(11, 10.5, 8, 8), -50 * 16, 100 * 16);
        p.drawArc(QRectF(8, 7, 15, 15), -50 * 16, 100 * 16);
    } else if (name == QLatin1String("stop")) {
        p.setBrush(stroke);
        p.drawRoundedRect(QRectF(9.5, 9, 11, 11), 2, 2);
    } else {
        p.drawLine(QPointF(8.5, 9), QPointF(21.5, 9));
        p.drawLine(QPointF(12, 6), QPointF(18, 6));
        p.drawRoundedRect(QRectF(10, 11, 10, 12), 2, 2);
        p.drawLine(QPointF(13.5, 14), QPointF(13.5, 20));
        p.drawLine(QPointF(16.5, 14), QPointF(16.5, 20));
    }
}

} // namespace

VectorToolButton::VectorToolButton(const QString& icon_name, const QString& label, QWidget* parent)
    : QAbstractButton(parent), icon_name_(icon_name), palette_(&DashboardPalette::dark())
{
    setFixedSize(dialog_px(32), dialog_px(30));
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void VectorToolButton::set_palette(const DashboardPalette* palette)
{
    palette_ = palette;
    update();
}

void VectorToolButton::set_icon_name(const QString& name)
{
    if (name == icon_name_)
        return;
    icon_name_ = name;
    update();
}

void VectorToolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const bool hover = enabled && underMouse();
    p.setPen(Qt::NoPen);
    if (enabled && isDown())
        p.setBrush(palette_->fill_hover_color);
    else if (hover)
        p.setBrush(palette_->fill_color);
    else
        p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 9, 9);

    const QColor stroke = parse_color(!enabled ? palette_->text_3 : hover ? palette_->text : palette_->text_2);
    p.setPen(QPen(stroke, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double scale = DialogScaleManager::instance()->percent() / 100.0;
    p.scale(scale, scale);
    draw_glyph(p, icon_name_, stroke);
}

void VectorToolButton::enterEvent(QEnterEvent*)
{
    update();
}

void VectorToolButton::leaveEvent(QEvent*)
{
    update();
}

TranslateButton::TranslateButton(QWidget* parent) : QAbstractButton(parent), palette_(&DashboardPalette::dark())
{
    setFixedSize(dialog_px(96), dialog_px(34));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    set_loading(false);
}

void TranslateButton::set_palette(const DashboardPalette* palette)
{
    palette_ = palette;
    update();
}

void TranslateButton::set_loading(bool loading)
{
    // While the answer is awaited the button gives the wait up.
    label_ = velqa::tr("Translate", kContext);
    setText(loading ? velqa::tr("Cancel", kContext) : label_);
    const QString tip = loading ? velqa::tr("Cancel the translation", kContext) : velqa::tr("Translate text", kContext);
    setToolTip(tip);
    setAccessibleName(tip);
    update();
}

void TranslateButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = parse_color(underMouse() ? palette_->accent_hover : palette_->accent);
    if (!isEnabled()) // the palette keeps no disabled accent: the accent faded
        fill.setAlphaF(0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const double radius = dialog_pxf(17);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPointSizeF(dialog_pxf(10));
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(parse_color(palette_->on_accent));
    p.drawText(rect(), Qt::AlignCenter, text());
}

void TranslateButton::enterEvent(QEnterEvent*)
{
    update();
}

void TranslateButton::leaveEvent(QEvent*)
{
    update();
}

} // namespace velqa
