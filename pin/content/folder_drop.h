#pragma once
// The drop target of a file pin's folder cards: files dragged from elsewhere (text/uri-list)
// and dropped on a folder card are copied into that folder, or moved with Shift, as the file
// manager would: a taken name gives "name (2)", folders go with their contents, a folder is
// never put into itself, and a failed move keeps the original. Only folder cards take a drop;
// the frame shows on the card under the pointer while it would. GUI thread.

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QDropEvent;
class QWidget;

namespace velqa {

class FolderDrop {
  public:
    enum class Operation { none, copy, move };
    struct Hooks {
        // The folder path under a global point, or empty.
        std::function<QString(QPoint global)> folder_at;
        // The folder shown as drop target, or empty.
        std::function<void(const QString& folder)> on_hover;
        // After a drop: whether every item arrived, and the dragged paths that were missing.
        std::function<void(Operation operation, bool ok, const QStringList& missing)> on_done;
    };

    explicit FolderDrop(Hooks hooks);
    ~FolderDrop();
    FolderDrop(const FolderDrop&) = delete;
    FolderDrop& operator=(const FolderDrop&) = delete;

    // Takes the drags arriving at widget (the view's viewport). False for a null widget.
    bool attach(QWidget* widget);

    // The operation a drop of paths on folder would do with these modifiers and the actions
    // the source allows; none when the folder is one of the paths or lies inside one.
    static Operation operation_for(const QStringList& paths, const QString& folder, Qt::KeyboardModifiers modifiers,
                                   Qt::DropActions possible);
    // The local paths a drag carries, cleaned; empty for anything else.
    static QStringList dropped_paths(const QDropEvent* event);

  private:
    class Filter;
    void update(QDropEvent* event);
    void leave();
    void drop(QDropEvent* event);
    void report_hover(const QString& folder);

    Hooks hooks_;
    QPointer<QWidget> widget_;
    QPointer<Filter> filter_;
    QStringList paths_;
    QString folder_;
    Operation operation_ = Operation::none;
    QString last_hover_;
};

} // namespace velqa
