/*
 * Draws the save dialog's small icons in code and builds the style sheet of its settings panel.
 * plus_icon and lock_icon pass a paint function to painted_icon, which prepares the pixmap and
 * wraps it in a QIcon; their coordinates are fractions of the side, so one drawing serves any
 * size. save_panel_style_sheet fills numbered placeholders with the theme's colours and with
 * lengths that went through dialog_px, and takes save_warning_color for the warning text.
 */
#include "save/save_dialog_look.h"

#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_tokens.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>

#include <cmath>

namespace velqa {

QIcon painted_icon(int size, const std::function<void(QPainter&, double)>& paint)
{
    const double dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap is made in device pixels: size 16 at a ratio of 1.5 gives 24. As the ratio is
    // then set on the pixmap, paint still draws in units from 0 to size.
    const int side = static_cast<int>(std::lround(size * dpr));
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined, so it is cleared before painting; the inner block then
    // ends the painter before the pixmap goes into the icon.
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, size);
    }
    return QIcon(pixmap);
}

QIcon plus_icon(const QColor& color)
{
    return painted_icon(dialog_px(16), [color](QPainter& painter, double s) {
        painter.setPen(QPen(color, s / 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPointF(0.5 * s, 0.2 * s), QPointF(0.5 * s, 0.8 * s));
        painter.drawLine(QPointF(0.2 * s, 0.5 * s), QPointF(0.8 * s, 0.5 * s));
    });
}

QIcon lock_icon(const QColor& color, bool locked)
{
    return painted_icon(dialog_px(16), [color, locked](QPainter& painter, double s) {
        painter.setPen(QPen(color, s / 10, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(0.2 * s, 0.45 * s, 0.6 * s, 0.45 * s), 0.08 * s, 0.08 * s);
        QPainterPath shackle;
        // The arc's box is centred at 0.3 of the height, where the left leg ends, so the half
        // circle from 180 degrees runs clockwise over the top to (0.68, 0.3) without a joining
        // line.
        shackle.moveTo(0.32 * s, 0.45 * s);
        shackle.lineTo(0.32 * s, 0.3 * s);
        shackle.arcTo(QRectF(0.32 * s, 0.12 * s, 0.36 * s, 0.36 * s), 180, -180);
        // Locked, the right leg goes down to the body at 0.45. Open, it has no length, and the
        // whole shackle moves right and up, by 2.24 and 0.64 at size 16.
        shackle.lineTo(0.68 * s, locked ? 0.45 * s : 0.3 * s);
        if (!locked)
            shackle.translate(0.14 * s, -0.04 * s);
        painter.drawPath(shackle);
    });
}

QString save_warning_color(const UIThemeTokens& tokens)
{
    // A mode other than 2 takes the second colour.
    return tokens.mode == 2 ? QStringLiteral("#E2A447") : QStringLiteral("#D08A1E");
}

QString save_panel_style_sheet(const UIThemeTokens& tokens)
{
    // Kept between calls as templates; ids such as field, sizeInput and hint must match the object
    // names set on the widgets, or the rule has no effect.
    static const QStringList rules = {
        QStringLiteral("QLabel#blockTitle { color: %1; font-size: %2px; background: transparent; }"),
        QStringLiteral("QLabel#hint { color: %1; font-size: %3px; background: transparent; }"),
        QStringLiteral("QLabel#warningHint { color: %4; font-size: %3px; background: transparent; }"),
        QStringLiteral("QLabel#sizeValue { color: %5; font-size: %6px; background: transparent; }"),
        QStringLiteral("QLabel#sizeSuffix { color: %1; font-size: %2px; background: transparent; }"),
        QStringLiteral("QLabel#pathTagText { color: %5; font-size: %2px; background: transparent; }"),
        QStringLiteral("QLineEdit#field { background: %7; color: %5; border: 1px solid %13; border-bottom-color: %14; "
                       "border-radius: %8px; padding: 0 %9px;\nmin-height: %10px; max-height: %10px; font-size: %2px; "
                       "selection-background-color: %11; }"),
        QStringLiteral("QLineEdit#field:focus { border-bottom: 2px solid %11; }"),
        QStringLiteral("QFrame#sizeInput { background: %7; border: 1px solid %13; border-bottom-color: %14; "
                       "border-radius: %8px; }"),
        QStringLiteral("QFrame#sizeInput QSpinBox { background: transparent; border: none; color: %5; font-size: %2px; "
                       "padding-left: %9px; }"),
        QStringLiteral("QFrame#pathTag { background: %12; border: 1px solid %13; border-radius: %8px; }"),
        QStringLiteral("QFrame#pathTag:hover { border-color: %14; }"),
        QStringLiteral("QFrame#pathTag[current=\"true\"] { border-color: %11; }"),
        QStringLiteral("QToolButton#pathTagAction { background: transparent; border: none; }"),
        QStringLiteral("QToolButton#pathTagAdd, QToolButton#outlineIcon { background: %12; border: 1px solid %13; "
                       "border-radius: %8px; }"),
        QStringLiteral("QToolButton#pathTagAdd:hover, QToolButton#outlineIcon:hover { border-color: %11; }"),
        QStringLiteral("QToolButton#sizeLock { background: transparent; border: none; }"),
        QStringLiteral("QSlider { background: transparent; min-height: %15px; }"),
        QStringLiteral("QSlider::groove:horizontal { height: %16px; background: %17; border-radius: %18px; }"),
        QStringLiteral("QSlider::sub-page:horizontal { background: %11; border-radius: %18px; }"),
        QStringLiteral("QSlider::add-page:horizontal { background: %17; border-radius: %18px; }"),
        QStringLiteral("QSlider::handle:horizontal { width: %19px; height: %19px; margin: %20px 0; background: white; "
                       "border: 1px solid %14; border-radius: %21px; }"),
        QStringLiteral("QSlider::handle:horizontal:hover { border-color: %11; }"),
    };
    const QString strong = tokens.control_stroke_secondary;
    // The first call below fills %1 to %9, the second %10 to %18 and the third %19 to %21. The
    // slider's groove is 4 high and its handle 16, so a margin of -6, half the difference, centres
    // the handle.
    const auto px = [](double length) { return QString::number(dialog_px(length)); };
    // QString::arg fills the lowest placeholder first, so the values go in placeholder order.
    return rules.join(QLatin1Char('\n'))
        .arg(tokens.text_secondary, px(13), px(12), save_warning_color(tokens), tokens.text_primary, px(14),
             tokens.control_fill, px(4), px(12))
        .arg(px(36), tokens.accent, tokens.card_fill, tokens.control_stroke, strong, px(20), px(4), strong, px(2))
        .arg(px(16), px(-6), px(8));
}

} // namespace velqa
