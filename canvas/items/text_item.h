#pragma once
// Editable text with an optional glyph outline, drop shadow and rounded background box. A new
// text enters the undo history when editing ends with some text; an emptied one is cleared
// undoably; a new one left empty vanishes without a trace.

#include "canvas/edit/edit_handle.h"
#include "canvas/items/drawing_item_mixin.h"

#include <QGraphicsTextItem>

#include <vector>

namespace velqa {

class TextItem : public QGraphicsTextItem, public DrawingItemMixin {
  public:
    TextItem(const QString& text, QPointF position, const QFont& font, const QColor& color, bool on_top, bool is_new);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool contains(const QPointF& point) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void set_outline(bool enabled, std::optional<QColor> color, std::optional<QVariant> width);
    void set_shadow(bool enabled, std::optional<QColor> color);
    void set_background(bool enabled, std::optional<QColor> color, std::optional<double> opacity);
    void set_font_point_size(double size);
    bool in_move_area(QPointF point) const;
    double font_size() const;
    QRectF text_box_rect() const;
    // Rotate, delete and scale buttons on the corners of the text box.
    std::vector<EditHandle> edit_handles(double scale) const;

    bool is_current() const override;
    bool scale_stroke_width(double factor) override;
    bool set_opacity(double value) override;
    std::optional<double> opacity() const override;

    QString type_name() const override { return QStringLiteral("TextItem"); }
    std::optional<QString> tool_id() const override { return QStringLiteral("text"); }
    ItemCategory category() const override { return ItemCategory::text; }
    bool erasable() const override { return true; }
    void save_state(QVariantMap& state) const override;
    void restore_state(const QVariantMap& state) override;
    std::optional<std::vector<EditHandle>> edit_handles(const HandleMetrics& metrics) const override;
    std::unique_ptr<ItemHandleDrag> begin_handle_drag(const EditHandle& handle) override;
    // Text colour has its own operations; the shared colour leaves the text as it is.
    bool recolour(const QColor&) override { return true; }
    bool relayout_after_restyle() const override { return false; }
    QGraphicsItem* clone() const override;

    bool outline_enabled = false;
    bool shadow_enabled = false;
    bool background_enabled = false;
    QColor outline_color{"#FFFFFF"};
    QColor shadow_color{0, 0, 0, 0x66};
    QColor background_color{Qt::white};
    double outline_ratio = 0.07;
    bool is_new;
    bool window_deactivated = false;
    QString edit_start_text;

    // Ends the typing as losing the focus does: the text is committed, or an emptied one cleared
    // (a new one left empty leaves the scene). Also for a text that holds its scene's focus only
    // passively, while no window of the program is active, and so never loses it.
    void end_editing();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override { hover(event); }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override { hover(event); }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_leave(event); }

  private:
    void hover(QGraphicsSceneHoverEvent* event);
    bool being_edited() const;
    double outline_thickness() const;
    double shadow_offset() const;
};

double snap_outline_ratio(const QVariant& value);
// The glyph outlines of the item's whole text in item coordinates, decorations included.
QPainterPath text_outline_path(const QGraphicsTextItem* item);

} // namespace velqa
