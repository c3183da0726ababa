/*
 * Supplies the panels' theme-dependent colours, style sheets and icons, and converts pens and
 * opacities between their stored and displayed forms. The colour getters ask panel_theme_dark() on
 * each call, so a caller that keeps a string or icon must fetch it again after a theme change.
 * Style sheets and SVG files are written in light-card ink and recoloured for the dark card by
 * literal text replacement, which ties their exact spelling to the patterns here.
 */
#include "toolbar/panel_helpers.h"

#include "core/window_helpers.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QEvent>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QSvgRenderer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

// Strips the native frame effects each time a frameless tool window is shown.
class SystemFrameRemover : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Asking a child widget for winId() would force a native window on it, hence the
        // isWindow() test.
        if (event->type() == QEvent::Show && widget != nullptr && widget->isWindow())
            remove_window_dwm_frame(widget->winId());
        // Returning false lets the widget still handle its own show event.
        return false;
    }
};

} // namespace

bool panel_theme_dark()
{
    return theme_tokens().mode == 2;
}

QString panel_text_color()
{
    return panel_theme_dark() ? QStringLiteral("#e3e7ee") : QStringLiteral("#2a3243");
}

QString panel_icon_color()
{
    return panel_theme_dark() ? QStringLiteral("#a3abba") : QStringLiteral("#6a7387");
}

QColor panel_ink(int alpha)
{
    return panel_theme_dark() ? QColor(255, 255, 255, alpha) : QColor(15, 23, 42, alpha);
}

QColor panel_glyph_color()
{
    return panel_theme_dark() ? QColor("#d5dae3") : QColor("#444444");
}

QString themed_panel_sheet(QString sheet)
{
    if (!panel_theme_dark())
        return sheet;
    // Matching is literal, spaces included: "rgba(15,23,42," would stay slate. No replacement
    // yields text that a pattern here matches, so a sheet may pass through twice, as the combo
    // rules do.
    sheet.replace(QStringLiteral("rgba(15, 23, 42,"), QStringLiteral("rgba(255, 255, 255,"));
    // The trailing "0." limits this to fractional alphas; black with an integer alpha is left
    // alone.
    sheet.replace(QStringLiteral("rgba(0, 0, 0, 0."), QStringLiteral("rgba(255, 255, 255, 0."));
    sheet.replace(QStringLiteral("color: #333;"), QStringLiteral("color: %1;").arg(panel_text_color()));
    sheet.replace(QStringLiteral("color: #5F6368;"), QStringLiteral("color: %1;").arg(panel_icon_color()));
    sheet.replace(QStringLiteral("rgba(42, 50, 67,"), QStringLiteral("rgba(227, 231, 238,"));
    sheet.replace(QStringLiteral("#2a3243"), panel_text_color());
    return sheet;
}

QIcon panel_svg_icon(const QString& path)
{
    if (!panel_theme_dark())
        return load_svg_icon(path, 0, 0);
    // Holds dark icons only, since the light theme returned above; the path is therefore key
    // enough. Failed loads are not stored and are tried again on the next call.
    static QHash<QString, QIcon> cache;
    if (const auto found = cache.constFind(path); found != cache.constEnd())
        return *found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return load_svg_icon(path, 0, 0);
    QString text = QString::fromUtf8(file.readAll());
    const QString ink = panel_glyph_color().name();
    text.replace(QStringLiteral("#3A4150"), ink, Qt::CaseInsensitive);
    // The quotes keep a longer value such as "#222222" from being half replaced.
    text.replace(QStringLiteral("\"#222\""), QLatin1Char('"') + ink + QLatin1Char('"'));
    // The cancel cross's red is too dark for the dark card: the same red, lighter.
    text.replace(QStringLiteral("#D64545"), QStringLiteral("#F26B6B"), Qt::CaseInsensitive);
    QSvgRenderer renderer(text.toUtf8());
    if (!renderer.isValid())
        return load_svg_icon(path, 0, 0);
    QIcon icon;
    for (int side : {32, 64, 128}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    cache.insert(path, icon);
    return icon;
}

const QStringList& preset_colors()
{
    static const QStringList colors = {"#FF0000", "#FFFF00", "#00FF00", "#0000FF", "#000000", "#FFFFFF"};
    return colors;
}

// Leaves the painter with no pen and the tint as its brush.
void fill_pill(QPainter& painter, const QRectF& rect, bool hovered)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(panel_ink(hovered ? 26 : 15));
    const double radius = rect.height() / 2;
    painter.drawRoundedRect(rect, radius, radius);
}

// The widget owns the filter, which dies with it. Each call adds another filter, so call it once
// per widget.
void install_system_frame_remover(QWidget* widget)
{
    widget->installEventFilter(new SystemFrameRemover(widget));
}

QString line_style_name(const QPen& pen)
{
    QList<double> pattern;
    // Rounding to tenths makes the exact comparisons below workable: a pattern of 1.04 and 1.96
    // becomes 1.0 and 2.0, which is "dashed_dense".
    for (double entry : pen.dashPattern())
        pattern.append(double(round_half_even(entry * 10)) / 10);
    if (pen.style() == Qt::SolidLine)
        pattern.clear(); // Qt reports an empty pattern for solid pens; keep that explicit
    if (!pattern.isEmpty()) {
        if (pattern.size() >= 2 && pattern[0] == 1.0 && pattern[1] == 2.0)
            return QStringLiteral("dashed_dense");
        return QStringLiteral("dashed");
    }
    if (pen.style() == Qt::DashLine || pen.style() == Qt::CustomDashLine)
        return QStringLiteral("dashed");
    return QStringLiteral("solid");
}

void draw_line_style_preview(QPainter* painter, const QRectF& rect, const QVariant& data)
{
    // Dash lengths count in pen widths, and the round caps take one width from each gap, so a gap
    // of 1.5 shows as 0.5. These patterns serve the sample alone: line_style_name() would call 1
    // and 1.5 "dashed".
    QPen pen(QColor(panel_text_color()), ui_pxf(2), Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    const QString style = data.toString();
    if (style == QLatin1String("dashed"))
        pen.setDashPattern({3, 2});
    else if (style == QLatin1String("dashed_dense"))
        pen.setDashPattern({1, 1.5});
    if (pen.style() == Qt::CustomDashLine)
        pen.setDashOffset(0);
    painter->setPen(pen);
    const double y = rect.center().y();
    painter->drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
}

int opacity_to_percent(int opacity)
{
    return std::clamp(int(round_half_even(opacity / 255.0 * 100)), 0, 100);
}

// Not an exact inverse, as 256 opacities share 101 percentages: 127 shows as 50, and 50 gives
// 127.5, rounded to 128.
int percent_to_opacity(int percent)
{
    return std::clamp(int(round_half_even(percent / 100.0 * 255)), 0, 255);
}

IconCanvas make_icon_canvas(int size, double dpr)
{
    // The pixmap is sized in device pixels while canvas.side stays logical: size 18 at a ratio of
    // 1.25 gives 22.5, so 23 pixels. The minimum of 1 avoids a null pixmap.
    const int side = std::max(1, int(std::lround(size * dpr)));
    IconCanvas canvas;
    canvas.pixmap = QPixmap(side, side);
    canvas.pixmap.fill(Qt::transparent);
    canvas.pixmap.setDevicePixelRatio(dpr);
    canvas.side = size;
    return canvas;
}

} // namespace velqa
