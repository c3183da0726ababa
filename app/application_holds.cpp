/*
 * Holds one event-loop lock per visible top-level widget by watching show and hide events, and
 * lets every event through unconsumed.
 */
#include "app/application_holds.h"

#include "core/logger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace velqa {

bool VisibleWindowHolds::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Quit && watched == QCoreApplication::instance()) {
        log_info("单次运行已结束，退出", "MainApp");
        return false;
    }
    if (type != QEvent::Show && type != QEvent::Hide)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isWindow())
        return false;
    // The widget's state decides, not the event type: a minimised window can get a Hide while
    // isVisible() stays true, and it keeps its lock.
    if (!widget->isVisible()) {
        locks_.remove(widget);
        return false;
    }
    if (!locks_.contains(widget)) {
        locks_.insert(widget, std::make_shared<QEventLoopLocker>());
        // Without this, a window destroyed while still held would leave a dangling key whose lock
        // keeps the loop alive.
        connect(widget, &QObject::destroyed, this, [this, widget] { locks_.remove(widget); });
    }
    return false;
}

} // namespace velqa
