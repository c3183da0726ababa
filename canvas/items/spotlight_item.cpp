/*
 * Darkens a scene by painting one black item over its whole rectangle, with the outlines of the
 * visible spotlights cut out. The spotlights draw neither line nor fill; they only supply holes
 * and tell the curtain when to repaint. The darkness is the curtain's item opacity, so changing it
 * through one spotlight changes it for the whole scene.
 */
#include "canvas/items/spotlight_item.h"

#include <QGraphicsScene>
#include <QPainter>

#include <algorithm>

namespace velqa {

SpotlightItem::SpotlightItem(const QRectF& rect, double corner_radius) : RectItem(rect, QPen(Qt::NoPen), corner_radius)
{
    setBrush(Qt::NoBrush);
    setZValue(7);
}

QPainterPath SpotlightItem::shape() const
{
    return outline_path();
}

QVariant SpotlightItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Before a scene change scene() is still the old scene, whose curtain must close the hole; the
    // new scene's curtain is handled once the move is complete.
    if (change == ItemSceneChange || change == ItemVisibleHasChanged) {
        if (SpotlightCurtain* curtain = find_spotlight_curtain(scene()))
            curtain->update();
    } else if (change == ItemSceneHasChanged && scene()) {
        ensure_spotlight_curtain(scene())->update();
    }
    return RectItem::itemChange(change, value);
}

bool SpotlightItem::set_opacity(double value)
{
    if (!scene())
        return false;
    ensure_spotlight_curtain(scene())->setOpacity(std::clamp(value, 0.0, 1.0));
    return true;
}

std::optional<double> SpotlightItem::opacity() const
{
    const SpotlightCurtain* curtain = find_spotlight_curtain(scene());
    // Without a curtain this reports the value a new one starts with.
    return curtain ? curtain->QGraphicsItem::opacity() : 0.7;
}

SpotlightCurtain::SpotlightCurtain()
{
    setZValue(6);
    setOpacity(0.7);
    // The curtain spans the scene and would otherwise take clicks meant for items below it.
    setAcceptedMouseButtons(Qt::NoButton);
}

QRectF SpotlightCurtain::boundingRect() const
{
    return scene() ? scene()->sceneRect() : QRectF();
}

void SpotlightCurtain::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QPainterPath holes;
    bool any = false;
    for (QGraphicsItem* item : scene()->items()) {
        auto* spotlight = dynamic_cast<SpotlightItem*>(item);
        if (!spotlight || !spotlight->isVisible())
            continue;
        // Uniting keeps the overlap of two spotlights bright. Scene coordinates serve as the
        // curtain's own, so the curtain must stay unmoved and untransformed.
        holes = holes.united(spotlight->mapToScene(spotlight->shape()));
        any = true;
    }
    // With no visible spotlight the whole scene would turn black.
    if (!any)
        return;
    QPainterPath area;
    area.addRect(boundingRect());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(area.subtracted(holes), Qt::black);
}

SpotlightCurtain* find_spotlight_curtain(const QGraphicsScene* scene)
{
    if (!scene)
        return nullptr;
    for (QGraphicsItem* item : scene->items()) {
        if (auto* curtain = dynamic_cast<SpotlightCurtain*>(item))
            return curtain;
    }
    return nullptr;
}

// Needs a real scene: the lookup accepts null, but adding the new curtain does not. The scene owns
// the curtain afterwards.
SpotlightCurtain* ensure_spotlight_curtain(QGraphicsScene* scene)
{
    if (SpotlightCurtain* curtain = find_spotlight_curtain(scene))
        return curtain;
    auto* curtain = new SpotlightCurtain;
    scene->addItem(curtain);
    return curtain;
}

QGraphicsItem* SpotlightItem::clone() const
{
    return new SpotlightItem(rect(), corner_radius);
}

// A spotlight's opacity is its scene's curtain: the copy darkens its new scene as much.
void SpotlightItem::prepare_clone(CanvasItem&, QGraphicsScene* target, QPointF)
{
    if (SpotlightCurtain* curtain = ensure_spotlight_curtain(target))
        curtain->setOpacity(opacity().value_or(1.0));
}

} // namespace velqa
