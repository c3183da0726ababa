/*
 * Declares a scene item that keeps its whole look in public fields and draws it on demand. The
 * setters do more than assign: they announce geometry changes, drop the cached pointer or refresh
 * label and guide, so code that writes a field directly has to do that work itself. style_state
 * and apply_style_state carry the pointer, label and arrow settings as a map, and label_state is
 * the smaller part that a label edit compares for undo.
 */
#pragma once
// Numbered markers: a circle in one of four styles with the number, an optional pointer towards
// a spot, and an optional text label joined to it by a guide line.

#include "canvas/items/drawing_item_mixin.h"

#include <QFont>
#include <QGraphicsItem>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace velqa {

class NumberLabel;
class GuideLine;
struct ToolContext;

class NumberItem : public QGraphicsItem, public DrawingItemMixin {
  public:
    NumberItem(int number, QPointF position, double radius, const QColor& color, const QString& style);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void set_style(const QString& style);
    void set_radius(double radius);
    void set_arrow_tip(const std::optional<QPointF>& tip);
    // Swaps between no pointer and the last hidden one, by way of saved_arrow_tip.
    void toggle_pointer();
    void set_label(const QString& text, const std::optional<QPointF>& anchor);
    // Creates the label if there is none, starts editing and returns it; commit_label_edit then
    // records the change.
    NumberLabel* edit_label();
    void commit_label_edit(const QVariantMap& before);
    void refresh_guide();

    QVariantMap style_state() const;
    QVariantMap label_state() const;
    void apply_style_state(const QVariantMap& state);
    void copy_state_from(const NumberItem& other);
    // A hidden label reads as empty, whatever text it still holds.
    QString label_text() const;
    QRectF circle_rect() const;
    QRectF circle_scene_rect() const;
    QPainterPath pointer_path() const;
    QFont number_font() const;
    QFont label_font_for() const;

    // Half the radius stands in for a stroke width, so the generic width controls resize the
    // marker. The range of 6 to 72 below thus means radii from 12 to 144.
    std::optional<double> stroke_width() const override { return radius / 2; }
    void set_stroke_width(double width) override { set_radius(2 * width); }
    bool scale_stroke_width(double factor) override;
    bool set_opacity(double value) override;
    std::optional<double> opacity() const override;

    QString type_name() const override { return QStringLiteral("NumberItem"); }
    std::optional<QString> tool_id() const override { return QStringLiteral("number"); }
    ItemCategory category() const override { return ItemCategory::number; }
    bool erasable() const override { return true; }
    void save_state(QVariantMap& state) const override;
    void restore_state(const QVariantMap& state) override;
    // The pointer tip and the step, delete, pointer and label buttons round the circle.
    std::optional<std::vector<EditHandle>> edit_handles(const HandleMetrics& metrics) const override;
    std::unique_ptr<ItemHandleDrag> begin_handle_drag(const EditHandle& handle) override;
    std::optional<QRectF> frame_scene_rect() const override { return circle_scene_rect(); }
    bool recolour(const QColor& colour) override;
    std::pair<double, double> stroke_width_range() const override { return {6.0, 72.0}; }
    QGraphicsItem* clone() const override;

    int number;
    std::optional<int> order;
    // set_radius keeps this at 4 or more; the constructor takes its value as given.
    double radius;
    QColor color;
    QString style;
    // Offset from the circle's centre in item coordinates. A tip within the radius is kept but
    // draws no pointer.
    std::optional<QPointF> arrow_tip;
    // The tip that toggle_pointer last hid, for its next call to restore.
    std::optional<QPointF> saved_arrow_tip;
    // Null until a label is first needed. Clearing the text hides the label but keeps the item, so
    // test visibility as well as the pointer.
    NumberLabel* label = nullptr;
    GuideLine* guide = nullptr;
    QString label_font;
    QString arrow_style = QStringLiteral("single");
    // Step from 0 to 4 into the label size factors, not a size in pixels.
    int label_size = 2;
    bool label_outline = false;
    bool label_guide = false;
    // Mutable because the const pointer_path fills it. Reset it whenever radius, arrow_tip or
    // arrow_style changes, or bounds, hit area and drawing keep the old pointer.
    mutable std::optional<QPainterPath> cached_pointer;

  protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_move(event); }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_move(event); }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_leave(event); }

  private:
    void paint_circle(QPainter* painter) const;
    void paint_number(QPainter* painter) const;
    NumberLabel* create_label();
};

// "solid", "hollow_bg", "hollow_all" or "no_circle"; anything else is "solid".
QString normalize_number_style(const QString& name);
const QStringList& number_pointer_styles();
// Black or white digits and outlines by contrast with a marker colour.
bool is_light_marker_color(const QColor& color);

QString number_tool_style(const ToolContext& context);
// Holds only keys that the settings store has, and is empty without settings, so the result suits
// apply_style_state.
QVariantMap number_tool_label_defaults(const ToolContext& context);
void save_number_label_defaults(const QVariantMap& state);

} // namespace velqa
