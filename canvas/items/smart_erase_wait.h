#pragma once
// Waiting for the smart-erase fills of a part of a scene: an image taken while a fill still runs
// would show the erased area unfilled, and finishing the fill on the spot would freeze the GUI.
// GUI thread.

#include <QList>
#include <QRectF>

#include <functional>

class QObject;
class QGraphicsScene;

namespace velqa {

class MosaicItem;

// The visible smart-erase areas over the area whose fill still runs (descending stacking order).
QList<MosaicItem*> running_smart_erase_items(QGraphicsScene* scene, const QRectF& area);
bool has_running_smart_erase(QGraphicsScene* scene, const QRectF& area);

// Calls done now and returns true when no fill runs in the area. Otherwise done runs once, from
// the event loop, when every such fill has ended or is gone; deleting the context first drops it.
bool run_after_smart_erase(QGraphicsScene* scene, const QRectF& area, QObject* context, std::function<void()> done);

} // namespace velqa
