#pragma once
// Spotlights: rectangles left bright while one shared curtain per scene darkens the rest.

#include "canvas/items/rect_item.h"

namespace velqa {

class SpotlightItem : public RectItem {
  public:
    SpotlightItem(const QRectF& rect, double corner_radius = 0);

    QPainterPath shape() const override;
    bool set_opacity(double value) override;
    std::optional<double> opacity() const override;

  protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
};

class SpotlightCurtain : public QGraphicsItem {
  public:
    SpotlightCurtain();
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

SpotlightCurtain* find_spotlight_curtain(const QGraphicsScene* scene);
SpotlightCurtain* ensure_spotlight_curtain(QGraphicsScene* scene);

} // namespace velqa
