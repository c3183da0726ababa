#pragma once
// The operations every annotation item answers for the editors: which tool drew it and how it is
// picked, its geometry snapshot for undo, its editing handles and handle drags, its restyling and
// its copy into another canvas. Editors call these instead of asking an item for its class, so a
// new kind of item brings its behaviour in its own files.

#include "canvas/edit/edit_handle.h"
#include "canvas/items/item_lease.h"

#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QColor;
class QGraphicsItem;
class QGraphicsScene;

namespace velqa {

// The family of tools that picks an item for editing.
enum class ItemCategory { none, stroke, box, arrow, text, number };

// The view's scale at the moment handles are laid out.
struct HandleMetrics {
    double handle_scale = 1; // scene units per screen pixel
    double item_scale = 1;   // the item's own units per screen pixel
    QTransform to_view;      // scene to viewport
};

// One step of a handle drag: the press and the distance moved so far, in scene coordinates.
struct HandleDragStep {
    const EditHandle& handle;
    QPointF press;
    QPointF delta;
    std::optional<QRectF> start_scene_rect;
};

// The part of a handle drag an item owns: the state it had at the press, and how its own
// handles move it. Every step starts from the press state again, so a drag never accumulates.
class ItemHandleDrag {
  public:
    virtual ~ItemHandleDrag() = default;
    virtual void restore() {}
    // True when the item moved itself for this handle.
    virtual bool apply(const HandleDragStep&) { return false; }
    virtual void finish(const EditHandle&) {}
};

class CanvasItem : public TrackedItem {
  public:
    explicit CanvasItem(QGraphicsItem* self) : TrackedItem(self), self_(self) {}

    QGraphicsItem* graphics_item() const { return self_; }

    // Identity: the class name the logs show, the tool that drew the item and its family.
    virtual QString type_name() const = 0;
    virtual std::optional<QString> tool_id() const { return std::nullopt; }
    virtual ItemCategory category() const { return ItemCategory::none; }
    virtual bool smart_editable() const { return category() != ItemCategory::none; }
    // Items that only their own tool picks, even when their family's tool is active.
    virtual bool picked_by_own_tool_only() const { return false; }
    virtual bool erasable() const { return false; }

    // The snapshot an edit compares and undo restores, beyond position and transform.
    virtual std::optional<QRectF> own_rect() const { return std::nullopt; }
    virtual void set_own_rect(const QRectF&) {}
    virtual void save_state(QVariantMap&) const {}
    virtual void restore_state(const QVariantMap&) {}
    // After an edit step is recorded.
    virtual void edit_committed() {}

    // Handles: an item with its own layout returns it; the others get the box handles, to
    // which an item may add its own.
    virtual std::optional<std::vector<EditHandle>> edit_handles(const HandleMetrics&) const { return std::nullopt; }
    virtual void add_box_handles(std::vector<EditHandle>&, const HandleMetrics&) const {}
    virtual std::unique_ptr<ItemHandleDrag> begin_handle_drag(const EditHandle&) { return nullptr; }
    // Resize handles scale the whole item instead of reshaping its rectangle.
    virtual bool resizes_by_transform() const { return false; }
    // The scene rectangle handles frame; the scene bounding rectangle when empty.
    virtual std::optional<QRectF> frame_scene_rect() const { return std::nullopt; }

    // Restyling from the toolbars. False where the item has no such style.
    virtual bool recolour(const QColor&) { return false; }
    virtual bool set_line_style(const QString&) { return false; }
    virtual bool relayout_after_restyle() const { return true; }
    virtual std::pair<double, double> stroke_width_range() const { return {1.0, 99.0}; }

    // A copy for another canvas (null where the item is not copied), the clone's preparation in
    // the target scene once it stands at its offset, and the last step after it is added.
    virtual QGraphicsItem* clone() const { return nullptr; }
    virtual void prepare_clone(CanvasItem&, QGraphicsScene*, QPointF) {}
    virtual void finish_clone(CanvasItem&, QPointF) {}

  private:
    QGraphicsItem* self_;
};

// The item's canvas operations; null for any graphics item that is not an annotation item.
CanvasItem* canvas_item(QGraphicsItem* item);
const CanvasItem* canvas_item(const QGraphicsItem* item);

} // namespace velqa
