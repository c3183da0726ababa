#pragma once
// Second base of every drawn annotation item: the canvas operations, the selection and hover outline,
// the current-item test, and the style accessors through which panels restyle an item.

#include "canvas/items/canvas_item.h"

#include <QPen>

#include <optional>

class QGraphicsItem;
class QGraphicsSceneHoverEvent;
class QPainter;

namespace velqa {

class DrawingEditContext;

class DrawingItemMixin : public CanvasItem {
  public:
    explicit DrawingItemMixin(QGraphicsItem* self);

    virtual bool shows_selection_outline() const { return true; }
    virtual bool is_current() const;
    virtual void set_stroke_width(double) {}
    virtual bool scale_stroke_width(double) { return false; }
    virtual bool set_opacity(double) { return false; }
    virtual std::optional<double> stroke_width() const { return std::nullopt; }
    virtual std::optional<double> opacity() const;

    DrawingEditContext* edit_context() const;
    bool can_edit() const;
    std::optional<QPen> selection_outline_pen() const;
    void handle_hover_move(QGraphicsSceneHoverEvent* event);
    void handle_hover_leave(QGraphicsSceneHoverEvent* event);

    QGraphicsItem* item;
    bool hovered = false;
};

// The colour of selection and edit frames.
QColor selection_frame_color();
// The item is being painted into an exported image, which shows no editing decorations.
bool painting_export(const QGraphicsItem* item);
// The opacity rule shared by items whose opacity lives in a colour's alpha: the item's own
// opacity while it is below 0.999 (an item loaded with another opacity), else the alpha.
double colour_carried_opacity(const QGraphicsItem* item, const QColor& color);

// The pen with its width set to at least 1, or its colour's alpha set to the clamped opacity:
// the restyling rules of items that draw with one pen.
QPen pen_with_width(QPen pen, double width);
QPen pen_with_alpha(QPen pen, double opacity);
// The wanted colour with the alpha of the one it replaces: recolouring keeps an item's opacity.
QColor keeping_alpha(const QColor& wanted, const QColor& replaced);
QPen pen_with_colour(QPen pen, const QColor& wanted);

// The item's drawing part; null for the watermark, frames and Qt's own helper items.
DrawingItemMixin* drawing_item(QGraphicsItem* item);
QGraphicsItem* top_level_item(QGraphicsItem* item);
// Highlights multiply with the picture, except on scenes that ask for plain translucency.
bool apply_highlight_blend(QPainter* painter, const QGraphicsItem* item);

} // namespace velqa
