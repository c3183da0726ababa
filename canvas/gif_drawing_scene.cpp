#include "canvas/gif_drawing_scene.h"

#include "canvas/items/background_item.h"
#include "canvas/selection_item.h"
#include "canvas/selection_model.h"

#include <QBrush>
#include <QPen>

namespace velqa {

GifDrawingScene::GifDrawingScene(int width, int height) : CanvasScene(QImage(), QRectF(0, 0, width, height), false)
{
    background_item()->hide();
    selection_item()->hide();
    // The whole layer counts as the confirmed region (the view lets tools draw only inside a
    // confirmed one); its frame stays hidden.
    selection_model()->confirm(QRectF(0, 0, width, height));
    multiply_highlights = false;
    hit_rect_ = new QGraphicsRectItem(0, 0, width, height);
    hit_rect_->setBrush(QColor(0, 0, 0, 1));
    hit_rect_->setPen(Qt::NoPen);
    hit_rect_->setZValue(-1000);
    hit_rect_->hide();
    addItem(hit_rect_);
}

void GifDrawingScene::set_scene_rect(const QRectF& rect)
{
    setSceneRect(rect);
    hit_rect_->setRect(rect);
    selection_model()->confirm(rect);
    selection_item()->hide();
}

bool GifDrawingScene::is_drawing_item(QGraphicsItem* item) const
{
    if (item == nullptr || item == hit_rect_ || item == background_item() || item == selection_item())
        return false;
    return !item->data(overlay_item_key).toBool();
}

} // namespace velqa
