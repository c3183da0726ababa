#include "canvas/selection_item.h"

#include "canvas/items/drawing_item_mixin.h"
#include "canvas/selection_model.h"

#include <QPainter>

namespace velqa {

SelectionItem::SelectionItem(SelectionModel* model) : TrackedItem(this), model_(model)
{
    setVisible(false);
    connect(model_, &SelectionModel::rectChanged, this, [this] {
        prepareGeometryChange();
        update();
    });
}

QRectF SelectionItem::boundingRect() const
{
    return model_->rect().adjusted(-2, -2, 2, 2);
}

void SelectionItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QPen frame(selection_frame_color(), 1);
    frame.setCosmetic(true);
    painter->setPen(frame);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(model_->rect());
}

} // namespace velqa
