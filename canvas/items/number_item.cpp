/*
 * Draws a numbered circle with an optional pointer and text label, and turns its look into state
 * maps and back. Geometry is local, with the circle's centre at the origin. pointer_path derives
 * the pointer from radius, tip and arrow style and caches it for boundingRect, shape and paint, so
 * a change to one of these inputs must call prepareGeometryChange first and then drop the cache.
 * The label and guide are separate items that refresh_guide and paint keep in step with the
 * marker. Undo and copying use the state maps, and the free functions at the end load and store
 * tool defaults.
 */
#include "canvas/items/number_item.h"

#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/edit_commands.h"
#include "canvas/edit_contexts.h"
#include "canvas/items/arrow_item.h"
#include "canvas/items/number_label.h"
#include "canvas/items/text_item.h"
#include "canvas/tools/tool.h"
#include "canvas/variant_rules.h"
#include "core/environment.h"
#include "settings/tool_settings_manager.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

const QStringList kNumberStyles = {"solid", "hollow_bg", "hollow_all", "no_circle"};
// Shared by loading and saving of the tool defaults. Tip, label text and anchor are left out
// because they belong to a single marker.
const QStringList kLabelKeys = {"label_font", "label_size", "label_outline", "label_guide", "arrow_style"};
// Label font size as a fraction of the radius, indexed by label_size. A change in the number of
// steps also needs the 0 to 4 clamps in label_font_for and apply_style_state changed.
constexpr double kLabelFactors[] = {0.5, 0.7, 0.9, 1.15, 1.45};

double ring_width(double r)
{
    // Radius 30 gives a ring of 3.6; below a radius of about 16.7 the floor of 2 takes over.
    return std::max(0.12 * r, 2.0);
}

bool same_tip(const std::optional<QPointF>& a, const std::optional<QPointF>& b)
{
    // Two missing tips count as equal. Past this check both or neither are set, so the dereference
    // below is sound.
    if (a.has_value() != b.has_value())
        return false;
    return !a || *a == *b; // QPointF compares fuzzily
}

QPointF on_circle(QPointF p, double r)
{
    // Scales p along its ray from the centre until it lies on the circle. A point at the centre
    // has no direction, so it maps to the rightmost point instead of dividing by zero.
    const double n = std::hypot(p.x(), p.y());
    return n > 0.000001 ? p * (r / n) : QPointF(r, 0);
}

} // namespace

QString normalize_number_style(const QString& name)
{
    return kNumberStyles.contains(name) ? name : QStringLiteral("solid");
}

const QStringList& number_pointer_styles()
{
    static const QStringList styles = {"single", "hollow", "line", "triangle"};
    return styles;
}

bool is_light_marker_color(const QColor& c)
{
    // Weighted brightness out of 2550, so the limit sits about halfway. Pure green gives 1530 and
    // is light, while pure red gives 765 and is dark.
    return 3 * c.red() + 6 * c.green() + c.blue() > 1280;
}

NumberItem::NumberItem(int value, QPointF position, double size, const QColor& marker_color, const QString& name)
    : QGraphicsItem(nullptr), DrawingItemMixin(this), number(value), radius(size), color(marker_color),
      style(normalize_number_style(name)), label_font(default_font_family())
{
    setPos(position);
    setZValue(20);
}

QRectF NumberItem::circle_rect() const
{
    return {-radius, -radius, 2 * radius, 2 * radius};
}

QRectF NumberItem::circle_scene_rect() const
{
    return mapRectToScene(circle_rect());
}

QRectF NumberItem::boundingRect() const
{
    QRectF rect = circle_rect();
    const QPainterPath pointer = pointer_path();
    if (!pointer.isEmpty())
        rect |= pointer.boundingRect();
    // Matches the 6 units that shape adds round the circle and the pointer, so the hit area stays
    // inside the bounds.
    return rect.adjusted(-6, -6, 6, 6);
}

QPainterPath NumberItem::shape() const
{
    QPainterPath path;
    path.addEllipse(circle_rect().adjusted(-6, -6, 6, 6));
    const QPainterPath pointer = pointer_path();
    if (pointer.isEmpty())
        return path;
    QPainterPathStroker stroker;
    // A width of 12 reaches 6 units to either side of the pointer's outline, which makes a thin
    // pointer easier to hit.
    stroker.setWidth(12);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return path.united(pointer).united(stroker.createStroke(pointer));
}

QPainterPath NumberItem::pointer_path() const
{
    // An empty path is cached too, so a marker without a pointer does not repeat the work. The key
    // is implicit: radius, arrow_tip and arrow_style.
    if (cached_pointer)
        return *cached_pointer;
    QPainterPath path;
    const double d = arrow_tip ? std::hypot(arrow_tip->x(), arrow_tip->y()) : 0;
    // The distance of the tip picks the form. With radius 20, a tip 15 away lies inside the circle
    // and gives no pointer, 30 away gives a triangle, and 50 away gives an arrow.
    if (arrow_tip && d > radius) {
        const QPointF u = *arrow_tip / d;
        auto turned = [&](double a) {
            return QPointF(u.x() * std::cos(a) - u.y() * std::sin(a), u.x() * std::sin(a) + u.y() * std::cos(a));
        };
        if (d <= 2 * radius) {
            // The base corners lie on the circle 30 degrees to either side of the tip's direction,
            // so the triangle grows out of the rim.
            path.addPolygon(QPolygonF({radius * turned(M_PI / 6), *arrow_tip, radius * turned(-M_PI / 6)}));
            path.closeSubpath();
        } else {
            QPen pen(QBrush(color), std::max(0.2 * radius, 2.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            // A temporary ArrowItem serves only to build the outline. Its start at 0.7 of the
            // radius lies inside the circle, so the shaft meets the rim without a gap.
            const ArrowItem arrow(0.7 * radius * u, *arrow_tip, pen, arrow_style);
            path = arrow.path();
        }
    }
    cached_pointer = path;
    return path;
}

QFont NumberItem::number_font() const
{
    QFont font = tool_font(QStringLiteral("Arial"));
    // Truncated, not rounded: radius 30 gives 28.5 and so 28 points. Small circles keep 10 points.
    font.setPointSize(std::max(static_cast<int>(std::trunc(0.95 * radius)), 10));
    font.setWeight(QFont::Bold);
    return font;
}

QFont NumberItem::label_font_for() const
{
    QFont font = tool_font(label_font);
    const double factor = kLabelFactors[std::clamp(label_size, 0, 4)];
    // Sized in pixels, unlike the digits. Radius 20 at the default step 2 gives 0.9 * 20 = 18;
    // radius 10 at step 0 gives 5, which is raised to 8.
    font.setPixelSize(std::max(static_cast<int>(std::round(factor * radius)), 8));
    return font;
}

void NumberItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // color is a public field and set_opacity writes it directly, so label and guide catch up
    // here. The comparison includes alpha, which carries a new opacity over to them as well.
    if (label && label->defaultTextColor() != color)
        label->setDefaultTextColor(color);
    if (guide && guide->pen().color() != color)
        refresh_guide();

    QPainterPath pointer = pointer_path();
    if (!pointer.isEmpty()) {
        if (style != QLatin1String("solid")) {
            // The pointer starts inside the circle, and without a filled disc over it that part
            // would show. With a ring, the cut runs along the ring's middle line so that the two
            // overlap; without one, it runs along the full radius.
            const double cut = style == QLatin1String("no_circle") ? radius : radius - ring_width(radius) / 2;
            QPainterPath disc;
            disc.addEllipse(QPointF(0, 0), cut, cut);
            pointer = pointer.subtracted(disc);
        }
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawPath(pointer);
    }
    // Painted after the pointer so that the solid disc covers the pointer's inner end, and before
    // the number, which has to stay on top.
    paint_circle(painter);
    paint_number(painter);
    if (const std::optional<QPen> outline = selection_outline_pen()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(*outline);
        painter->drawRect(circle_rect());
    }
}

void NumberItem::paint_circle(QPainter* painter) const
{
    if (style == QLatin1String("no_circle"))
        return;
    if (style == QLatin1String("solid")) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawEllipse(circle_rect());
        return;
    }
    const double w = ring_width(radius);
    painter->setPen(QPen(QBrush(color), w, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    // The pen straddles its path, so the ellipse is inset by half the ring width. The ring's outer
    // edge then falls exactly on the radius, as with the solid disc.
    painter->drawEllipse(circle_rect().adjusted(w / 2, w / 2, -w / 2, -w / 2));
}

void NumberItem::paint_number(QPainter* painter) const
{
    const QString text = QString::number(number);
    const QFont font = number_font();
    if (style == QLatin1String("hollow_all")) {
        QPainterPath glyphs;
        glyphs.addText(0, 0, font, text);
        // addText places the baseline at the origin. Moving the centre of the glyphs' bounding box
        // to the circle's centre centres the visible digits.
        glyphs.translate(circle_rect().center() - glyphs.boundingRect().center());
        painter->setPen(QPen(QBrush(color), std::max(0.09 * radius, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(glyphs);
        return;
    }
    QColor digits = color;
    // Only the solid style needs contrast with the marker colour; the other styles draw the digits
    // in that colour.
    if (style == QLatin1String("solid"))
        digits = is_light_marker_color(color) ? Qt::black : Qt::white;
    painter->setFont(font);
    painter->setPen(digits);
    painter->drawText(circle_rect(), Qt::AlignCenter, text);
}

void NumberItem::set_style(const QString& name)
{
    const QString normalized = normalize_number_style(name);
    if (normalized == style)
        return;
    style = normalized;
    // No prepareGeometryChange is needed, because neither boundingRect nor shape depends on the
    // style.
    update();
}

void NumberItem::set_radius(double value)
{
    // Must come before radius changes, since the scene still needs the old bounds.
    prepareGeometryChange();
    const double old = radius;
    radius = std::max(value, 4.0);
    cached_pointer.reset();
    if (label) {
        label->setFont(label_font_for());
        // Keeps the label at the same relative distance: going from radius 20 to 30 moves an
        // anchor of (26, 0) to (39, 0). The constructor stores its size without the floor of 4,
        // hence the check before dividing.
        if (old > 0)
            label->anchor *= radius / old;
        label->reposition();
    }
    refresh_guide();
    update();
}

void NumberItem::set_arrow_tip(const std::optional<QPointF>& tip)
{
    if (same_tip(tip, arrow_tip))
        return;
    prepareGeometryChange();
    arrow_tip = tip;
    cached_pointer.reset();
    update();
}

// Hiding the pointer remembers its tip, and the next call brings it back. With nothing remembered,
// the new tip lies three radii to the right, far enough for the arrow form.
void NumberItem::toggle_pointer()
{
    if (arrow_tip) {
        saved_arrow_tip = arrow_tip;
        prepareGeometryChange();
        arrow_tip.reset();
    } else if (saved_arrow_tip) {
        set_arrow_tip(saved_arrow_tip);
    } else {
        prepareGeometryChange();
        arrow_tip = QPointF(3 * radius, 0);
    }
    cached_pointer.reset();
    update();
}

NumberLabel* NumberItem::create_label()
{
    label = new NumberLabel(this);
    return label;
}

void NumberItem::set_label(const QString& text, const std::optional<QPointF>& anchor)
{
    const QString trimmed = text.trimmed();
    if (!label) {
        // Empty text never creates a label, so restoring a marker without one leaves it without
        // one.
        if (trimmed.isEmpty())
            return;
        create_label()->anchor = QPointF(1.3 * radius, 0);
        label->reposition();
    }
    if (anchor) {
        label->anchor = *anchor;
        label->reposition();
    }
    if (label->toPlainText() != trimmed)
        label->setPlainText(trimmed);
    // An empty label is hidden, except while it is being edited, when the user may have just
    // cleared it and must still see the field.
    if (!label->is_editing())
        label->setVisible(!trimmed.isEmpty());
    refresh_guide();
}

NumberLabel* NumberItem::edit_label()
{
    if (!label)
        create_label();
    // A hidden or empty label starts afresh at the default place beside the circle. A visible one
    // with text keeps both text and anchor, and one already being edited is left alone.
    if ((!label->isVisible() || label->toPlainText().isEmpty()) && !label->is_editing()) {
        label->setPlainText(QString());
        label->anchor = QPointF(1.3 * radius, 0);
        label->reposition();
        label->show();
    }
    label->start_editing();
    return label;
}

// before is compared with the label_state taken here, so it must have been captured the same way
// before the edit began. An edit that changes neither text nor anchor adds no undo step.
void NumberItem::commit_label_edit(const QVariantMap& before)
{
    if (!label)
        return;
    // Text of blanks only counts as empty. It is hidden before label_state is read, so the state
    // after the edit records an empty text.
    if (label->toPlainText().trimmed().isEmpty()) {
        label->setPlainText(QString());
        label->hide();
    }
    refresh_guide();
    const QVariantMap after = label_state();
    if (after == before)
        return;
    auto* context = dynamic_cast<TextUndoContext*>(scene());
    if (!context || !context->undo_stack())
        return;
    context->undo_stack()->push(new EditItemCommand(make_item_lease(this), before, after, "Edit Number Label"));
}

// Rebuilds the guide from the label's current box and visibility, so it has to run after changes
// to text, place, font or radius. An unwanted guide is hidden and kept for reuse.
void NumberItem::refresh_guide()
{
    const bool wanted = label_guide && label && label->isVisible() && !label->toPlainText().isEmpty();
    if (!wanted) {
        if (guide)
            guide->hide();
        return;
    }
    if (!guide)
        guide = new GuideLine(this);
    const double margin = label->document()->documentMargin();
    // Strips the document margin so that the line follows the text's edge, and maps the box into
    // the marker's coordinates, where the circle is centred on the origin.
    const QRectF box = label->mapRectToParent(label->boundingRect().adjusted(margin, margin, -margin, -margin));
    const double x = box.left(), y = box.top(), w = box.width(), h = box.height();
    QPainterPath path;
    // A box right of the centre is joined at its lower left corner and underlined. With radius 20
    // and that corner at (26, 10), the line leaves the circle near (18.7, 7.2). A box on the left
    // mirrors this.
    if (x >= 0) {
        path.moveTo(on_circle({x, y + h}, radius));
        path.lineTo(x, y + h);
        path.lineTo(x + w, y + h);
    } else if (x + w <= 0) {
        path.moveTo(on_circle({x + w, y + h}, radius));
        path.lineTo(x + w, y + h);
        // The remaining cases are boxes that span the centre horizontally. Below the centre a
        // vertical line ends at the top edge; above it, the line ends at the bottom edge, which is
        // underlined as well.
        path.lineTo(x, y + h);
    } else if (y >= 0) {
        path.moveTo(on_circle({0, y}, radius));
        path.lineTo(0, y);
    } else {
        path.moveTo(on_circle({0, y + h}, radius));
        path.lineTo(0, y + h);
        path.moveTo(x, y + h);
        path.lineTo(x + w, y + h);
    }
    guide->setPen(QPen(QBrush(color), std::max(0.08 * radius, 1.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    guide->setPath(path);
    guide->show();
}

QString NumberItem::label_text() const
{
    return label && label->isVisible() ? label->toPlainText() : QString();
}

QVariantMap NumberItem::label_state() const
{
    QVariantMap state;
    state.insert("label_text", label_text());
    // Without a label there is no anchor to record, so the key is left out.
    if (label)
        state.insert("label_anchor", label->anchor);
    return state;
}

QVariantMap NumberItem::style_state() const
{
    QVariantMap state = label_state();
    // The key is present even without a tip, so apply_style_state acts on it and does not skip it
    // as unchanged.
    state.insert("arrow_tip", arrow_tip ? QVariant(*arrow_tip) : QVariant());
    state.insert("label_font", label_font);
    state.insert("label_size", label_size);
    state.insert("label_outline", label_outline);
    state.insert("label_guide", label_guide);
    state.insert("arrow_style", arrow_style);
    return state;
}

// Takes partial maps: a missing key leaves its field alone. Tool defaults rely on this, as they
// hold neither tip nor text.
void NumberItem::apply_style_state(const QVariantMap& state)
{
    if (state.contains("arrow_tip"))
        set_arrow_tip(point_from_variant(state.value("arrow_tip")));
    bool label_changed = false;
    if (state.contains("label_font")) {
        const QString family = state.value("label_font").toString();
        if (!family.isEmpty() && family != label_font) {
            label_font = family;
            label_changed = true;
        }
    }
    if (state.contains("label_size")) {
        const int size = std::clamp(state.value("label_size").toInt(), 0, 4);
        // Compared before the assignment, and after clamping: a stored 7 becomes 4 and counts as
        // no change if the step is 4 already.
        label_changed |= size != label_size;
        label_size = size;
    }
    for (auto [key, field] : {std::pair{"label_outline", &label_outline}, std::pair{"label_guide", &label_guide}}) {
        if (!state.contains(key))
            continue;
        const bool value = state.value(key).toBool();
        label_changed |= value != *field;
        *field = value;
    }
    if (state.contains("arrow_style")) {
        const QString name = state.value("arrow_style").toString();
        // An unknown name is ignored, so the current style stays.
        if (number_pointer_styles().contains(name) && name != arrow_style) {
            prepareGeometryChange();
            arrow_style = name;
            cached_pointer.reset();
            update();
        }
    }
    if (label_changed) {
        if (label) {
            label->setFont(label_font_for());
            label->update();
        }
        refresh_guide();
    }
    // Comes last because set_label may create the label and then refreshes the guide, which needs
    // label_guide to be set by then.
    if (state.contains("label_text"))
        set_label(state.value("label_text").toString(), point_from_variant(state.value("label_anchor")));
}

void NumberItem::copy_state_from(const NumberItem& other)
{
    // Copied by hand because style_state does not carry it. Number, radius, colour and circle
    // style are not copied here.
    saved_arrow_tip = other.saved_arrow_tip;
    apply_style_state(other.style_state());
}

bool NumberItem::scale_stroke_width(double factor)
{
    set_radius(radius * factor);
    return true;
}

bool NumberItem::set_opacity(double value)
{
    // Opacity lives in the colour's alpha. The item's own opacity is put back to 1, or the two
    // would multiply and 0.5 would show as 0.25.
    color.setAlphaF(std::clamp(value, 0.0, 1.0));
    setOpacity(1.0);
    update();
    return true;
}

std::optional<double> NumberItem::opacity() const
{
    return colour_carried_opacity(this, color);
}

QString number_tool_style(const ToolContext& context)
{
    if (!context.settings)
        return QStringLiteral("solid");
    return normalize_number_style(context.settings->tool_value("number", "style").toString());
}

QVariantMap number_tool_label_defaults(const ToolContext& context)
{
    QVariantMap defaults;
    if (!context.settings)
        return defaults;
    for (const QString& key : kLabelKeys) {
        // A key the store lacks must not reset the marker's own default (a size step of 2).
        const QVariant value = context.settings->tool_value("number", key, QVariant());
        if (!is_unset(value))
            defaults.insert(key, value);
    }
    return defaults;
}

void save_number_label_defaults(const QVariantMap& state)
{
    QVariantMap values;
    for (const QString& key : kLabelKeys) {
        // Picks only the label keys, so a full style_state can be passed without its tip or text
        // ending up in the defaults.
        if (state.contains(key))
            values.insert(key, state.value(key));
    }
    if (values.isEmpty())
        return;
    ToolSettingsManager::instance()->update_tool_settings("number", values, true);
}

} // namespace velqa
