/*
 * Gives drawn items their hover and selection feedback and the pen arithmetic behind restyling.
 * The edit context is looked up afresh through the scene's first view, so an item in no scene, or
 * in a scene without views, is not editable. Hover events keep the answer in hovered and repaint
 * when it changes; selection_outline_pen turns that state into the pen which paint methods draw
 * with. The pen helpers take a pen by value and return the changed copy, which the item must
 * install itself.
 */
#include "canvas/items/drawing_item_mixin.h"

#include "canvas/canvas_scene.h"
#include "canvas/edit_contexts.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsView>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace velqa {

DrawingItemMixin::DrawingItemMixin(QGraphicsItem* self) : CanvasItem(self), item(self)
{
    item->setFlag(QGraphicsItem::ItemIsMovable);
    item->setAcceptHoverEvents(true);
}

bool DrawingItemMixin::is_current() const
{
    DrawingEditContext* context = edit_context();
    return context && context->current_item() == item;
}

std::optional<double> DrawingItemMixin::opacity() const
{
    return std::clamp(item->opacity(), 0.0, 1.0);
}

DrawingEditContext* DrawingItemMixin::edit_context() const
{
    QGraphicsScene* scene = item->scene();
    if (!scene || scene->views().isEmpty())
        return nullptr;
    return dynamic_cast<DrawingEditContext*>(scene->views().first());
}

bool DrawingItemMixin::can_edit() const
{
    DrawingEditContext* context = edit_context();
    if (!context)
        return false;
    // An exception from the context counts as "not editable", so it cannot escape into the Qt
    // event and paint calls that lead here.
    try {
        return context->can_edit_item(item);
    } catch (const std::exception&) {
        return false;
    }
}

QColor selection_frame_color()
{
    return QColor(0, 180, 255, 230);
}

bool painting_export(const QGraphicsItem* item)
{
    const auto* canvas = dynamic_cast<const CanvasScene*>(item->scene());
    return canvas && canvas->painting_export();
}

std::optional<QPen> DrawingItemMixin::selection_outline_pen() const
{
    if (!shows_selection_outline() || painting_export(item))
        return std::nullopt;
    Qt::PenStyle style = Qt::NoPen;
    // Being current wins over hovering. can_edit() is asked again because hovered only holds the
    // answer from the last mouse event.
    if (is_current())
        style = Qt::SolidLine;
    else if (hovered && can_edit())
        style = Qt::DashLine;
    if (style == Qt::NoPen)
        return std::nullopt;
    QPen pen(QBrush(selection_frame_color()), 2.0, style, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen stays 2 pixels wide at every zoom.
    pen.setCosmetic(true);
    return pen;
}

void DrawingItemMixin::handle_hover_move(QGraphicsSceneHoverEvent* event)
{
    const bool editable = can_edit();
    // Enter and move events can both arrive here many times; repainting only on a change keeps
    // mouse movement cheap.
    if (editable != hovered) {
        hovered = editable;
        item->update();
    }
    if (can_edit())
        item->setCursor(Qt::SizeAllCursor);
    else
        item->unsetCursor();
    if (event)
        event->accept();
}

void DrawingItemMixin::handle_hover_leave(QGraphicsSceneHoverEvent* event)
{
    if (hovered) {
        hovered = false;
        item->update();
    }
    item->unsetCursor();
    if (event)
        event->accept();
}

double colour_carried_opacity(const QGraphicsItem* item, const QColor& color)
{
    const double own = item->opacity();
    if (own < 0.999)
        return std::clamp(own, 0.0, 1.0);
    return color.alphaF();
}

QPen pen_with_width(QPen pen, double width)
{
    // Not a number compares false with everything: it would pass a plain max unchanged.
    pen.setWidthF(std::isnan(width) || width < 1.0 ? 1.0 : width);
    return pen;
}

QPen pen_with_alpha(QPen pen, double opacity)
{
    QColor color = pen.color();
    color.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    pen.setColor(color);
    return pen;
}

QGraphicsItem* top_level_item(QGraphicsItem* item)
{
    while (item && item->parentItem())
        item = item->parentItem();
    return item;
}

// Returns true when it fell back to translucency, which takes a painter opacity of 0.8 to 0.28.
// The painter keeps the new mode or opacity afterwards, so a caller that draws more must restore
// it. An item outside a CanvasScene multiplies.
bool apply_highlight_blend(QPainter* painter, const QGraphicsItem* item)
{
    auto* scene = dynamic_cast<CanvasScene*>(item->scene());
    if (!scene || scene->multiply_highlights) {
        painter->setCompositionMode(QPainter::CompositionMode_Multiply);
        return false;
    }
    painter->setOpacity(painter->opacity() * 0.35);
    return true;
}

QPen pen_with_colour(QPen pen, const QColor& wanted)
{
    pen.setColor(keeping_alpha(wanted, pen.color()));
    return pen;
}

DrawingItemMixin* drawing_item(QGraphicsItem* item)
{
    return dynamic_cast<DrawingItemMixin*>(item);
}

// The alpha of wanted is ignored: opaque red replacing a colour of alpha 128 becomes red with
// alpha 128.
QColor keeping_alpha(const QColor& wanted, const QColor& replaced)
{
    QColor colour = wanted;
    colour.setAlpha(replaced.alpha());
    return colour;
}

} // namespace velqa
