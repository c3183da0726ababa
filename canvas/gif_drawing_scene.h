#pragma once
// The scene of the transparent drawing layer over a recording: a canvas scene without picture,
// selection or mosaic, plus a nearly invisible rectangle that, shown while the layer draws, gives
// every pixel of the translucent window some alpha so the window takes the pointer everywhere.

#include "canvas/canvas_scene.h"
#include "canvas/overlay_item_key.h"

#include <QGraphicsRectItem>

namespace velqa {

class GifDrawingScene : public CanvasScene {
    Q_OBJECT

  public:
    GifDrawingScene(int width, int height);

    void set_scene_rect(const QRectF& rect);
    bool is_drawing_item(QGraphicsItem* item) const;
    QGraphicsRectItem* hit_rect() const { return hit_rect_; }

  private:
    QGraphicsRectItem* hit_rect_ = nullptr;
};

} // namespace velqa
