#pragma once
// The capture's selection frame drawn as an item over the selection model; shown once the
// selection is confirmed.

#include "canvas/items/item_lease.h"

#include <QGraphicsObject>

namespace velqa {

class SelectionModel;

class SelectionItem : public QGraphicsObject, public TrackedItem {
    Q_OBJECT

  public:
    explicit SelectionItem(SelectionModel* model);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private:
    SelectionModel* model_;
};

} // namespace velqa
