/*
 * Supplies theme-coloured style sheets, recoloured icons and the background painting of rounded
 * windows as free functions. Sheets and colours are read from theme_tokens at the time of the
 * call, so a caller must ask again after a theme change to get the new ones. Recoloured icons come
 * out of one shared cache keyed by path and colour text. The two window painters open their own
 * QPainter on the widget, so they must run inside its paintEvent, and both wipe it to transparent
 * before drawing.
 */
#include "ui/kit/kit_style.h"

#include "platform/base/font_families.h"
#include "ui/color_text.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace velqa {
namespace {

constexpr int kTintedCacheLimit = 127;

QHash<QString, QIcon>& tinted_cache()
{
    static QHash<QString, QIcon> cache;
    return cache;
}

// Source mode replaces the pixels that are there; under SourceOver a transparent fill would change
// nothing. SourceOver is restored for the drawing that follows, and antialiasing stays on for the
// caller.
void clear_to_transparent(QPainter& painter, const QWidget* window)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(window->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace

const QStringList& ui_font_families()
{
    static const QStringList families = [] {
        QStringList out;
        for (QString part : ui_font_family_css.split(QLatin1Char(','), Qt::KeepEmptyParts))
            out.append(part.trimmed().remove(QLatin1Char('"')));
        return out;
    }();
    return families;
}

QStringList installed_ui_font_families()
{
    QStringList out;
    // Two wanted families can map onto the same installed one; the first keeps its place in the
    // order and the repeat is dropped.
    for (const QString& family : ui_font_families()) {
        const QString installed = platform::installed_font_family(family);
        if (!out.contains(installed))
            out.append(installed);
    }
    return out;
}

QString scroll_bar_style_sheet()
{
    const UIThemeTokens& t = theme_tokens();
    return QStringLiteral("QScrollBar:vertical { width: 7px; margin: 3px 0; background: transparent; }"
                          "QScrollBar:horizontal { height: 7px; margin: 0 3px; background: transparent; }"
                          "QScrollBar::handle:vertical { min-height: 30px; background: %1; border-radius: 3px; }"
                          "QScrollBar::handle:horizontal { min-width: 30px; background: %1; border-radius: 3px; }"
                          "QScrollBar::handle:hover { background: %2; }"
                          "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                          "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(t.text_disabled, t.accent);
}

QString text_edit_style_sheet(const QWidget* widget)
{
    const UIThemeTokens& t = theme_tokens();
    const auto px = [widget](double n) { return QString::number(widget_px(widget, n)); };
    const QString focus_fill = t.mode == 2 ? QStringLiteral("#1F1F1F") : QStringLiteral("#FFFFFF");
    // The first arg call fills %1 to %9 and the second the seven places left, %10 to %16, so a new
    // place must keep both lists in step. On focus the bottom border grows from 1 to 2 while the
    // padding drops from 5 to 4: unscaled, both add up to 6, so the text does not shift.
    return QStringLiteral("QTextEdit { color: %1; background: %2; border: 1px solid %3; border-bottom-color: %4; "
                          "border-radius: %5px; padding: %6px %7px; font: %8px %9; selection-background-color: %10; }"
                          "QTextEdit:hover { background: %11; }"
                          "QTextEdit:focus { background: %12; border-bottom: %13px solid %10; padding-bottom: %14px; }"
                          "QTextEdit:disabled { color: %15; background: %16; border-color: %3; }")
        .arg(t.text_primary, t.control_fill, t.control_stroke, t.control_stroke_secondary, px(4), px(5), px(12), px(14),
             ui_font_family_css)
        .arg(t.accent, t.control_fill_hover, focus_fill, px(2), px(4), t.text_disabled, t.control_fill_pressed);
}

QIcon tinted_icon(const QString& path, const QString& color)
{
    // The colour is keyed as spelled, so two spellings of one colour take two entries.
    const QString key = path + QLatin1Char('|') + color;
    auto& cache = tinted_cache();
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    const QIcon base = load_svg_icon(path);
    const QPixmap source = base.pixmap(QSize(64, 64), QIcon::Normal, QIcon::Off);
    // An icon that yields no pixmap is returned untinted and is not cached, so the next call tries
    // to load it again.
    if (source.isNull())
        return base;
    QPixmap tinted(source.size());
    tinted.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to QIcon.
        QPainter painter(&tinted);
        painter.drawPixmap(0, 0, source);
        // SourceIn takes the colour from the fill and scales its alpha by what is already drawn,
        // so the shape and its soft edges stay while its own colours are lost.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), parse_color(color));
    }
    // The size is tested before the insert: with 127 entries one more is added, with 128 the cache
    // is emptied and then holds 1. Icons already handed out keep their pixmaps, as QIcon shares
    // its data by reference count.
    if (cache.size() > kTintedCacheLimit)
        cache.clear();
    const QIcon icon(tinted);
    cache.insert(key, icon);
    return icon;
}

QIcon tinted_fluent_icon(const IconArg* icon, const QString& color)
{
    // Stays empty for a null icon or a variant holding neither type; tinted_icon is then called
    // with the empty path.
    QString path;
    if (icon) {
        if (const auto* fluent = std::get_if<FluentIcon>(icon))
            path = fluent_icon_path(*fluent);
        else if (const auto* text = std::get_if<QString>(icon))
            path = *text;
    }
    return tinted_icon(path, color);
}

int tinted_icon_cache_size()
{
    return static_cast<int>(tinted_cache().size());
}

// Combines into one colour the two theme colours that paint_panel_window_frame layers in its pane.
QColor blended_surface_color()
{
    const UIThemeTokens& t = theme_tokens();
    return blend_colors(parse_color(t.layer_fill), parse_color(t.window_background));
}

void paint_window_surface(QWidget* window, int radius)
{
    const UIThemeTokens& t = theme_tokens();
    QPainter painter(window);
    clear_to_transparent(painter, window);
    painter.setBrush(parse_color(t.window_background));
    painter.setPen(QPen(parse_color(t.surface_stroke), 1));
    // The half-pixel inset centres the 1 px pen on the edge pixels: at width 200 the line runs at
    // 0.5 and 199.5 and covers pixels 0 and 199 whole.
    painter.drawRoundedRect(QRectF(0.5, 0.5, window->width() - 1, window->height() - 1), radius, radius);
}

void paint_panel_window_frame(QWidget* window, int radius, const QRect& pane, int pane_radius)
{
    const UIThemeTokens& t = theme_tokens();
    QPainter painter(window);
    clear_to_transparent(painter, window);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0.5, 0.5, window->width() - 1, window->height() - 1), radius, radius,
                           Qt::AbsoluteSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(parse_color(t.window_background));
    painter.drawPath(outline);
    // QRect's right is left + width - 1, so a default, empty rect has right -1 and is skipped
    // here.
    if (pane.right() >= pane.left() && pane.bottom() >= pane.top()) {
        const double a = pane.left() + 0.5;
        const double c = pane.top() + 0.5;
        const double pw = pane.width() - 1;
        const double ph = pane.height() - 1;
        const double q = pane_radius;
        QPainterPath path;
        // Only the top-left corner is rounded. With the pane at (48, 40) and radius 8, the path
        // starts at (48.5, 48.5) and the arc ends at (56.5, 40.5).
        path.moveTo(a, c + q);
        path.arcTo(QRectF(a, c, 2 * q, 2 * q), 180, -90);
        path.lineTo(a + pw, c);
        path.lineTo(a + pw, c + ph);
        path.lineTo(a, c + ph);
        path.closeSubpath();
        // Keeps the pane's square corners from spilling past the window's rounded ones.
        painter.setClipPath(outline, Qt::ReplaceClip);
        painter.setBrush(parse_color(t.layer_fill));
        painter.setPen(QPen(parse_color(t.layer_stroke), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawPath(path);
        // The border is centred on the outline, so its outer half would be cut off if the clip
        // were still on.
        painter.setClipping(false);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(parse_color(t.surface_stroke), 1));
    painter.drawPath(outline);
}

} // namespace velqa
