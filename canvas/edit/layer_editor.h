#pragma once
// The editing handles of the one selected item: their layout per item kind, hit testing and
// hovering, and the drags and buttons that change the item live and end as one undo step.
// Positions are scene coordinates; sizes, margins and offsets are screen pixels, so handles
// keep their size at any zoom.

#include "canvas/edit/edit_handle.h"
#include "canvas/items/canvas_item.h"

#include <QRectF>
#include <QTransform>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QGraphicsItem;
class QObject;

namespace velqa {

struct AnchorPoints {
    QPointF tl, tr, br, bl, t, r, b, l;
};

std::optional<QRectF> item_rect(const QGraphicsItem* item);
void set_item_rect(QGraphicsItem* item, const QRectF& rect);
AnchorPoints rect_anchor_points(const QRectF& r);
std::optional<AnchorPoints> item_anchor_points(const QGraphicsItem* item);
// A box round rect wide and high enough for buttons in the given (column, row) cells; negative
// indices count from the far side.
QRectF button_box(const QRectF& rect, const std::vector<std::pair<int, int>>& cells, double scale);
QPointF grid_cell_anchor(const QRectF& box, std::pair<int, int> cell);
// The rectangle rule of the resize handles; other kinds leave the rectangle as it is.
QRectF resized_rect(QRectF rect, int kind, QPointF d);

class LayerEditor {
  public:
    LayerEditor();

    bool set_item(QGraphicsItem* item);
    void clear();
    void refresh();
    std::vector<EditHandle> build_handles(QGraphicsItem* item) const;

    std::optional<EditHandle> hit_test(QPointF scene_pos) const;
    bool update_hover(QPointF scene_pos);
    void set_hover_handle(const std::optional<EditHandle>& handle);
    QCursor cursor_at(QPointF scene_pos) const;
    void set_moving(bool moving);

    double handle_scale() const;
    double item_handle_scale(const QGraphicsItem* item) const;
    QPointF handle_view_pos(const EditHandle& handle) const;
    QRectF handles_bounds();

    // Drags and buttons.
    void begin_drag(const EditHandle& handle, QPointF scene_pos);
    void drag_to(QPointF scene_pos, bool keep_aspect);
    std::pair<std::optional<QVariantMap>, std::optional<QVariantMap>> end_drag(QObject* undo_stack);
    bool step_number(const EditHandle& handle, QObject* undo_stack);
    bool toggle_number_pointer(const EditHandle& handle, QObject* undo_stack);
    std::optional<QVariantMap> capture_state(QGraphicsItem* item = nullptr) const;
    static std::optional<QRectF> item_scene_rect(const QGraphicsItem* item);

    QGraphicsItem* target() const { return target_.get(); }
    const std::vector<EditHandle>& handles() const { return handles_; }
    const std::optional<EditHandle>& hovered() const { return hovered_; }
    const std::optional<EditHandle>& active() const { return active_; }
    bool moving() const { return moving_; }
    bool number_mode() const { return number_mode_; }

    std::function<void()> changed;
    std::function<QTransform()> view_transform;

  private:
    QTransform transform() const;
    void notify() const;
    std::vector<EditHandle> box_handles(QGraphicsItem* item) const;
    void restore_start(QGraphicsItem* item);
    void apply_drag(QGraphicsItem* item, QPointF d, bool keep_aspect);
    void scale_by_transform(QGraphicsItem* item, QPointF d, bool keep_aspect);
    void reset_start();
    ItemHandleDrag* item_drag(const QGraphicsItem* item) const;

    std::vector<EditHandle> handles_;
    std::optional<EditHandle> active_;
    std::optional<QPointF> press_pos_;
    std::optional<QVariantMap> before_state_;
    TrackedItemRef target_;
    bool number_mode_ = false;
    bool moving_ = false;
    std::optional<EditHandle> hovered_;

    // The target at the press of the current drag.
    std::optional<QRectF> start_scene_rect_;
    std::optional<QRectF> start_rect_;
    std::optional<QPointF> start_pos_;
    std::optional<QTransform> start_transform_;
    std::optional<double> start_rotation_;
    std::optional<QPointF> start_origin_;
    // The item's own part of the drag, valid only while the item it began on lives and is
    // still the target.
    std::unique_ptr<ItemHandleDrag> item_drag_;
    TrackedItemRef drag_target_;
};

} // namespace velqa
