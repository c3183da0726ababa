/*
 * Postpones a callback until a scene area has no running fill. The scene is searched again at each
 * check instead of counting down a fixed list, so a fill that starts in the meantime prolongs the
 * wait. Signals from the fills found lead to queued checks, which either subscribe again or end
 * the wait.
 */
#include "canvas/items/smart_erase_wait.h"

#include "canvas/items/mosaic_item.h"
#include "canvas/items/smart_erase_fill.h"

#include <QGraphicsScene>
#include <QObject>
#include <QPointer>

namespace velqa {

namespace {

// Child of the caller's context: dies with it, and then never calls back.
class SmartEraseWaiter : public QObject {
  public:
    SmartEraseWaiter(QGraphicsScene* scene, const QRectF& area, QObject* context, std::function<void()> done)
        : QObject(context), scene_(scene), area_(area), done_(std::move(done))
    {
    }

    // Listens to every running fill once; queued, so that a check always runs from the loop.
    bool watch()
    {
        const QList<MosaicItem*> running = running_smart_erase_items(scene_, area_);
        for (MosaicItem* item : running) {
            SmartEraseFill* fill = item->fill();
            // The unique flag lets watch() run again over fills that are already connected without
            // doubling their checks.
            const auto type = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
            connect(fill, &SmartEraseFill::state_changed, this, &SmartEraseWaiter::check, type);
            connect(fill, &QObject::destroyed, this, &SmartEraseWaiter::check, type);
        }
        return !running.isEmpty();
    }

  private:
    void check()
    {
        // Several checks can be queued together: when two fills end at once, the first check calls
        // back and the second stops here.
        if (finished_ || watch())
            return;
        finished_ = true;
        // The callback may delete the context; still a child of it, this object would be destroyed
        // in the middle of the call.
        setParent(nullptr);
        deleteLater();
        std::function<void()> done = std::move(done_);
        done();
    }

    // Becomes null when the scene is deleted; the search then finds nothing and the next check
    // ends the wait.
    QPointer<QGraphicsScene> scene_;
    QRectF area_;
    std::function<void()> done_;
    bool finished_ = false;
};

} // namespace

QList<MosaicItem*> running_smart_erase_items(QGraphicsScene* scene, const QRectF& area)
{
    QList<MosaicItem*> running;
    if (!scene)
        return running;
    for (QGraphicsItem* item : scene->items(area, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder)) {
        auto* mosaic = dynamic_cast<MosaicItem*>(item);
        if (mosaic && mosaic->isVisible() && mosaic->kind() == MosaicKind::smart_erase && mosaic->smart_erase_running())
            running.append(mosaic);
    }
    return running;
}

bool has_running_smart_erase(QGraphicsScene* scene, const QRectF& area)
{
    return !running_smart_erase_items(scene, area).isEmpty();
}

bool run_after_smart_erase(QGraphicsScene* scene, const QRectF& area, QObject* context, std::function<void()> done)
{
    if (!has_running_smart_erase(scene, area)) {
        done();
        return true;
    }
    auto* waiter = new SmartEraseWaiter(scene, area, context, std::move(done));
    waiter->watch();
    return false;
}

} // namespace velqa
