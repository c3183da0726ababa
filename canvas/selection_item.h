#pragma once
// The capture's selection as an item: it paints nothing itself, but answers the pointer near the
// selection with the matching cursor and moves or resizes the rectangle. The selection overlay
// draws its frame and handles through paint_selection; features change that drawing and the
// resizing through the hooks.

#include "canvas/items/item_lease.h"

#include <QGraphicsObject>

#include <functional>

namespace velqa {

class SelectionModel;

class SelectionItem : public QGraphicsObject, public TrackedItem {
    Q_OBJECT

  public:
    using UpdateRequest = std::function<void()>;
    // True: the hook drew the border, the default drawing is skipped.
    using RenderHook = std::function<bool(QPainter*)>;
    using ResizeHook = std::function<QRectF(const QRectF& proposed, const QRectF& start, int handle)>;

    explicit SelectionItem(SelectionModel* model);
    ~SelectionItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    int hit_test(QPointF point) const;
    void paint_selection(QPainter* painter) const;
    bool handles_fit() const;
    void draw_handles(QPainter* painter, const QRectF& rect, bool skip_corners) const;
    QRectF visual_rect() const;
    void request_update() const;

    void set_update_request(UpdateRequest request) { update_request_ = std::move(request); }
    void set_render_hook(RenderHook hook) { render_hook_ = std::move(hook); }
    void set_resize_hook(ResizeHook hook) { resize_hook_ = std::move(hook); }

    SelectionModel* model() const { return model_; }

  protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

  private:
    bool text_item_at(QPointF scene_pos) const;
    bool annotation_at(QPointF scene_pos) const;

    UpdateRequest update_request_;
    RenderHook render_hook_;
    ResizeHook resize_hook_;
    int active_handle_ = 0;
    QPointF press_pos_;
    QRectF start_rect_;
    SelectionModel* model_;
    QMetaObject::Connection model_connection_;
};

} // namespace velqa
