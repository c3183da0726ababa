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

    QString type_name() const override { return QStringLiteral("SpotlightItem"); }
    std::optional<QString> tool_id() const override { return QStringLiteral("spotlight"); }
    bool smart_editable() const override { return false; }
    bool picked_by_own_tool_only() const override { return true; }
    bool set_line_style(const QString&) override { return false; }
    // The curtain belongs to the target scene and takes this one's opacity.
    QGraphicsItem* clone() const override;
    void prepare_clone(CanvasItem& clone, QGraphicsScene* target, QPointF offset) override;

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
