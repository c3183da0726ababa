/*
 * Tells whether a style sheet may reach a widget, and supplies the frame, size, palette and font
 * of the native look. For the first part, sheets are reduced to the last compound of each
 * selector, cached by their text and compared with the widget's object name and class chain.
 * Ancestors and states named in a selector are ignored, so "QDialog QPushButton:hover" counts for
 * a push button anywhere and in any state. The painting and sizing functions keep no state of
 * their own.
 */
#include "ui/kit/native_look.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QWidget>

#include <QPainterPath>

#include <algorithm>
#include <optional>

namespace velqa {
namespace {

constexpr int kSelectorCacheLimit = 256;

const QRegularExpression& comment_pattern()
{
    static const QRegularExpression pattern(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}
const QRegularExpression& combinator_pattern()
{
    // A whole run counts as one separator: "QDialog > QPushButton" splits into two compounds, not
    // four.
    static const QRegularExpression pattern(QStringLiteral("[\\s>+~]+"));
    return pattern;
}
const QRegularExpression& type_pattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\*|[A-Za-z_][\\w-]*)"));
    return pattern;
}
const QRegularExpression& object_name_pattern()
{
    static const QRegularExpression pattern(QStringLiteral("#([\\w-]+)"));
    return pattern;
}
const QRegularExpression& class_pattern()
{
    // Anchored, unlike the object name pattern, so a class is found only where the compound starts
    // with it.
    static const QRegularExpression pattern(QStringLiteral("^\\.([\\w-]+)"));
    return pattern;
}

QHash<QString, QList<StyleSheetSelector>>& selector_cache()
{
    static QHash<QString, QList<StyleSheetSelector>> cache;
    return cache;
}

// Reduces one selector to the compound that names the styled widget. "QDialog
// QPushButton#ok:hover" leaves "QPushButton#ok:hover", which gives the type QPushButton and the
// object name ok. A part of nothing but spaces, as after a trailing comma, gives no selector.
std::optional<StyleSheetSelector> selector_of(const QString& part)
{
    const QStringList compounds = part.split(combinator_pattern(), Qt::SkipEmptyParts);
    if (compounds.isEmpty())
        return std::nullopt;
    const QString subject = compounds.last();
    StyleSheetSelector selector;
    QString rest = subject;
    const auto type = type_pattern().match(subject);
    if (type.hasMatch()) {
        // "*" leaves the type empty, which sheet_selects_widget reads as no restriction.
        if (type.captured(1) != QLatin1String("*"))
            selector.type_name = type.captured(1);
        rest = subject.mid(type.capturedEnd(0));
    }
    const auto object = object_name_pattern().match(rest);
    if (object.hasMatch())
        selector.object_name = object.captured(1);
    if (selector.type_name.isEmpty()) {
        const auto klass = class_pattern().match(rest);
        if (klass.hasMatch())
            selector.class_name = klass.captured(1);
    }
    return selector;
}

} // namespace

WidgetIdentity widget_identity(const QWidget* widget)
{
    WidgetIdentity identity;
    identity.object_name = widget->objectName();
    // Runs from the widget's own class up to QObject. The order matters: class selectors are
    // compared with the first entry, type selectors with the whole chain.
    for (const QMetaObject* meta = widget->metaObject(); meta; meta = meta->superClass())
        identity.class_chain.append(class_selector_name(meta->className()));
    return identity;
}

QList<StyleSheetSelector> parse_style_sheet_selectors(const QString& sheet)
{
    QString text = sheet;
    text.remove(comment_pattern());
    QList<StyleSheetSelector> selectors;
    qsizetype pos = 0;
    // The text between the end of one block and the next "{" is a comma-separated selector list,
    // so "A, B {} C {}" yields A, B and C. A last block without "}" still contributes its
    // selectors before the scan ends.
    while (true) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), pos);
        if (open < 0)
            break;
        const QString selector_text = text.mid(pos, open - pos);
        for (const QString& part : selector_text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (const auto selector = selector_of(part))
                selectors.append(*selector);
        const qsizetype close = text.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        pos = close + 1;
    }
    return selectors;
}

// The reference holds only until the next call, since clearing or growing the cache may invalidate
// it.
const QList<StyleSheetSelector>& cached_style_sheet_selectors(const QString& sheet)
{
    auto& cache = selector_cache();
    // Tested before the lookup, so the cache may reach 257 entries; the next call then empties it,
    // even for a sheet it holds.
    if (cache.size() > kSelectorCacheLimit)
        cache.clear();
    auto found = cache.find(sheet);
    if (found == cache.end())
        found = cache.insert(sheet, parse_style_sheet_selectors(sheet));
    return *found;
}

bool sheet_selects_widget(const WidgetIdentity& identity, const QString& sheet)
{
    if (sheet.isEmpty())
        return false;
    // Copied: a later lookup may clear the cache while this list is in use.
    const QList<StyleSheetSelector> selectors = cached_style_sheet_selectors(sheet);
    // One matching selector is enough. For a class derived from QPushButton, "QPushButton" matches
    // through the chain, but ".QPushButton" does not, as it asks for the exact class. A selector
    // with neither class nor type, such as "*" or "#ok", matches once the object name test has
    // passed.
    for (const StyleSheetSelector& selector : selectors) {
        if (!selector.object_name.isEmpty() && selector.object_name != identity.object_name)
            continue;
        if (!selector.class_name.isEmpty()) {
            if (!identity.class_chain.isEmpty() && selector.class_name == identity.class_chain.first())
                return true;
            continue;
        }
        if (!selector.type_name.isEmpty()) {
            if (identity.class_chain.contains(selector.type_name))
                return true;
            continue;
        }
        return true;
    }
    return false;
}

bool style_sheet_applies_to(const QWidget* widget)
{
    if (!widget)
        return false;
    // The widget's own sheet counts whatever its selectors say.
    if (!widget->styleSheet().isEmpty())
        return true;
    const WidgetIdentity identity = widget_identity(widget);
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (!ancestor->styleSheet().isEmpty() && sheet_selects_widget(identity, ancestor->styleSheet()))
            return true;
        // Checked after the sheet test, so the window's own sheet is still considered; the
        // application's sheet comes last.
        if (ancestor->isWindow())
            break;
    }
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && sheet_selects_widget(identity, app->styleSheet());
}

void paint_frame_arc(QPainter* painter, const QRectF& rect, double start_degrees, double sweep_degrees,
                     const QColor& color, double width)
{
    painter->setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    // QPainter counts in sixteenths of a degree, counterclockwise from three o'clock: a sweep of
    // -45 becomes -720, clockwise.
    painter->drawArc(rect, static_cast<int>(start_degrees * 16), static_cast<int>(sweep_degrees * 16));
    painter->setPen(Qt::NoPen);
}

void paint_control_frame(QPainter* painter, const QRect& rect, int radius, const ControlFrameColors& colors)
{
    const double x = rect.x();
    const double y = rect.y();
    const double W = rect.width();
    const double H = rect.height();
    const double f = colors.bottom_stroke_width;
    double a = radius;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // A radius that does not fit would give the straight edges a negative length, so the frame
    // turns square: radius 5 needs at least 10 by 10.
    if (W < 2 * a || H < 2 * a)
        a = 0;
    // The strips meet without overlapping: the sides stop above the bottom stroke and the top lies
    // between them. A translucent stroke would otherwise look darker in the corners.
    if (a == 0) {
        painter->fillRect(QRectF(x, y, W, H), colors.fill_color);
        painter->fillRect(QRectF(x, y + H - f, W, f), colors.bottom_stroke_color);
        painter->fillRect(QRectF(x + W - 1, y, 1, H - f), colors.stroke_color);
        painter->fillRect(QRectF(x, y, 1, H - f), colors.stroke_color);
        painter->fillRect(QRectF(x + 1, y, W - 2, 1), colors.stroke_color);
        painter->restore();
        return;
    }
    // The fill's outline follows the middle of the strokes, 0.5 inside the top and sides and f / 2
    // above the bottom edge, so that no fill shows outside the border. For a 100 by 32 frame at
    // the origin with radius 5 and f = 2, the bottom right arc's box starts at (90.5, 23) and
    // measures 9 by 8, ending at 99.5 and 31.
    const double d = 2 * a;
    QPainterPath path;
    path.moveTo(x + a, y + 0.5);
    path.lineTo(x + W - a, y + 0.5);
    path.arcTo(QRectF(x + W + 0.5 - d, y + 0.5, d - 1, d - 1), 90, -90);
    path.lineTo(x + W - 0.5, y + H - a);
    path.arcTo(QRectF(x + W + 0.5 - d, y + H - d + f / 2, d - 1, d - f), 0, -90);
    path.lineTo(x + a, y + H - f / 2);
    path.arcTo(QRectF(x + 0.5, y + H - d + f / 2, d - 1, d - f), 270, -90);
    path.lineTo(x + 0.5, y + a);
    path.arcTo(QRectF(x + 0.5, y + 0.5, d - 1, d - 1), 180, -90);
    path.closeSubpath();
    painter->fillPath(path, colors.fill_color);

    // The bottom colour takes the lower half of both bottom corners, from six o'clock 45 degrees
    // to either side. The side strokes below take over at 225 and 315 degrees.
    painter->fillRect(QRectF(x + a, y + H - f, W - 2 * a, f), colors.bottom_stroke_color);
    paint_frame_arc(painter, QRectF(x + f / 2, y + H - d + f / 2, d - f, d - f), -90, -45, colors.bottom_stroke_color,
                    f);
    paint_frame_arc(painter, QRectF(x + W - d + f / 2, y + H - d + f / 2, d - f, d - f), -90, 45,
                    colors.bottom_stroke_color, f);

    const QColor& s = colors.stroke_color;
    const QRectF top_right(x + W - d + 0.5, y + 0.5, d - 1, d - 1);
    const QRectF bottom_right(x + W - d + 0.5, y + H - d + 0.5, d - 1, d - 1);
    const QRectF top_left(x + 0.5, y + 0.5, d - 1, d - 1);
    const QRectF bottom_left(x + 0.5, y + H - d + 0.5, d - 1, d - 1);
    painter->fillRect(QRectF(x + W - 1, y + a, 1, H - 2 * a), s);
    // The top corners are split at 45 and 135 degrees: one half continues the side, the other the
    // top edge.
    paint_frame_arc(painter, top_right, 45, -45, s, 1);
    paint_frame_arc(painter, bottom_right, 315, 45, s, 1);
    painter->fillRect(QRectF(x, y + a, 1, H - 2 * a), s);
    paint_frame_arc(painter, top_left, 135, 45, s, 1);
    paint_frame_arc(painter, bottom_left, 180, 45, s, 1);
    painter->fillRect(QRectF(x + a, y, W - 2 * a, 1), s);
    paint_frame_arc(painter, top_left, 135, -45, s, 1);
    paint_frame_arc(painter, top_right, 45, 45, s, 1);
    painter->restore();
}

// The padding must already be scaled, as only the 20 and 5 pass through widget_px. Where that
// leaves them unchanged, contents of 60 by 16 with padding 11 give 60 + 22 + 2 = 84 by 20 + 10 + 2
// = 32.
QSize control_size_from_contents(const QWidget* widget, const QSize& contents, int horizontal_padding)
{
    return {contents.width() + 2 * horizontal_padding + 2,
            std::max(contents.height(), widget_px(widget, 20)) + 2 * widget_px(widget, 5) + 2};
}

void apply_input_palette(QWidget* widget, const QColor& text, const QColor& disabled_text, const QColor& base,
                         const QColor& disabled_base, const QColor& highlight)
{
    // Starting from the current palette keeps the roles not set below.
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
            palette.setColor(group, role, disabled ? disabled_base : base);
        const QColor& group_text = disabled ? disabled_text : text;
        for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
            palette.setColor(group, role, group_text);
        QColor placeholder = group_text;
        // Half the text's alpha, rounded up: 255 becomes 128 and 0 stays 0.
        placeholder.setAlpha((placeholder.alpha() + 1) / 2);
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
        // An invalid highlight colour keeps the palette's existing one.
        if (highlight.isValid())
            palette.setColor(group, QPalette::Highlight, highlight);
    }
    widget->setPalette(palette);
}

QFont input_font(const QWidget* widget, int pixel_size, int weight)
{
    // Starts from the application's default font; the widget's own font plays no part, and the
    // widget serves only to scale the size.
    QFont font;
    font.setFamilies(installed_ui_font_families());
    font.setPixelSize(widget_px(widget, pixel_size));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyle(QFont::StyleNormal);
    return font;
}

} // namespace velqa
