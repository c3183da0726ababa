/*
 * Drag events arriving at the attached widget are caught by an event filter and passed to the
 * owning object. Entering reads the dragged paths once, and the moves that follow reuse them,
 * while the folder under the pointer and the operation are worked out again on each event. The
 * hover hook hears of changes alone. A drop decides afresh, clears the drag state, then starts the
 * copy or move with a callback that no longer depends on this object.
 */
#include "pin/content/folder_drop.h"

#include "core/copy_into_folder.h"
#include "core/logger.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace velqa {

// A child of the widget, so either side may go first: the widget's end deletes the filter and
// nulls the owner's pointer to it, and the owner's end detaches it.
class FolderDrop::Filter : public QObject {
  public:
    Filter(FolderDrop* owner, QObject* parent) : QObject(parent), owner_(owner) {}
    void detach() { owner_ = nullptr; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Between detach() and the deferred deletion events may still arrive, and they pass
        // through untouched.
        if (!owner_)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            owner_->update(static_cast<QDropEvent*>(event));
            // True even for a refused drag, so that the view's own drag handling never sees these
            // events.
            return true;
        case QEvent::DragLeave:
            owner_->leave();
            return true;
        case QEvent::Drop:
            owner_->drop(static_cast<QDropEvent*>(event));
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

  private:
    FolderDrop* owner_;
};

FolderDrop::FolderDrop(Hooks hooks) : hooks_(std::move(hooks)) {}

FolderDrop::~FolderDrop()
{
    // Null when the widget was destroyed first and took the filter with it.
    if (filter_) {
        filter_->detach();
        if (widget_)
            widget_->removeEventFilter(filter_);
        filter_->deleteLater();
    }
}

bool FolderDrop::attach(QWidget* widget)
{
    if (!widget)
        return false;
    if (widget_ == widget)
        return true;
    if (filter_ && widget_)
        widget_->removeEventFilter(filter_);
    if (!filter_)
        filter_ = new Filter(this, widget);
    widget_ = widget;
    widget->setAcceptDrops(true);
    widget->installEventFilter(filter_);
    return true;
}

QStringList FolderDrop::dropped_paths(const QDropEvent* event)
{
    QStringList paths;
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(QDir::cleanPath(url.toLocalFile()));
    return paths;
}

FolderDrop::Operation FolderDrop::operation_for(const QStringList& paths, const QString& folder,
                                                Qt::KeyboardModifiers modifiers, Qt::DropActions possible)
{
    if (paths.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return Operation::none;
    // One offending path refuses the entire drop: /a and /x dropped on /a/b give none, although /x
    // alone could go there.
    for (const QString& path : paths)
        if (path_is_same_or_inside(folder, path))
            return Operation::none;
    const bool can_copy = possible & Qt::CopyAction;
    const bool can_move = possible & Qt::MoveAction;
    // Shift asks for a move, but the source has the last word: with copy alone offered Shift still
    // copies, and with move alone offered it moves without Shift.
    if (can_move && ((modifiers & Qt::ShiftModifier) || !can_copy))
        return Operation::move;
    return can_copy ? Operation::copy : Operation::none;
}

void FolderDrop::report_hover(const QString& folder)
{
    // Moves arrive in quick succession, and a repaint is needed just when the target changes.
    if (folder == last_hover_)
        return;
    last_hover_ = folder;
    if (hooks_.on_hover)
        hooks_.on_hover(folder);
}

void FolderDrop::update(QDropEvent* event)
{
    if (event->type() == QEvent::DragEnter)
        paths_ = dropped_paths(event);
    const QPoint global = widget_ ? widget_->mapToGlobal(event->position().toPoint()) : QPoint();
    folder_ = hooks_.folder_at ? hooks_.folder_at(global) : QString();
    operation_ = operation_for(paths_, folder_, event->modifiers(), event->possibleActions());
    // A folder that would refuse the drop is reported as no folder, so it gets no frame.
    report_hover(operation_ == Operation::none ? QString() : folder_);
    if (event->type() == QEvent::DragEnter && !paths_.isEmpty()) {
        // The enter is taken for any file drag, so that moves over other cards keep arriving.
        event->setDropAction(operation_ == Operation::move ? Qt::MoveAction : Qt::CopyAction);
        event->accept();
        // The event stays accepted; just the action tells the source that nothing would happen at
        // this spot.
        if (operation_ == Operation::none)
            event->setDropAction(Qt::IgnoreAction);
        return;
    }
    // An enter without local files also ends here, since empty paths give none.
    if (operation_ == Operation::none) {
        event->ignore();
        return;
    }
    event->setDropAction(operation_ == Operation::move ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void FolderDrop::leave()
{
    paths_.clear();
    folder_.clear();
    operation_ = Operation::none;
    report_hover(QString());
}

void FolderDrop::drop(QDropEvent* event)
{
    if (paths_.isEmpty())
        paths_ = dropped_paths(event);
    const QPoint global = widget_ ? widget_->mapToGlobal(event->position().toPoint()) : QPoint();
    folder_ = hooks_.folder_at ? hooks_.folder_at(global) : QString();
    // Not operation_: the modifiers or the folder's existence may have changed since the last
    // move.
    const Operation operation = operation_for(paths_, folder_, event->modifiers(), event->possibleActions());
    // Copies, because leave() clears the members before the work starts.
    const QStringList paths = paths_;
    const QString folder = folder_;
    leave();
    if (operation == Operation::none) {
        event->ignore();
        return;
    }
    // The source must not delete what it offered: a move is done here, and reported as a copy.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    log_info({"放入文件夹: {count} 项", {{"count", paths.size()}}}, "PinWindow");
    // Captures the hook by value and not this, so finishing after this object is gone does not
    // touch it.
    auto done = [on_done = hooks_.on_done, operation](bool ok, const QStringList& missing) {
        if (on_done)
            on_done(operation, ok, missing);
    };
    if (operation == Operation::move)
        move_into_folder(paths, folder, done);
    else
        copy_into_folder(paths, folder, done);
}

} // namespace velqa
