#pragma once
// Dragging history items out of the window: the pressed item, or all marked items when it is one
// of them, as files, text or an image for whatever program takes the drop. The drag image is the
// pressed row as the list shows it, narrowed to a small width, with a count badge for several.
// Created by the window over its rows; GUI thread.

#include "clipboard/clipboard_item.h"
#include "clipboard/history/item_drag_mime_data.h"
#include "clipboard/theme/clipboard_theme.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>

#include <functional>
#include <optional>

namespace velqa::clipboard {

class ClipboardManager;
class HistoryListRows;
class LoadedRows;
class SelectionManager;

// The picture under the pointer while items are dragged out, and where the pointer holds it.
struct DragImage {
    QPixmap pixmap;
    QPoint hot_spot;
};

class HistoryDrag : public QObject {
    Q_OBJECT

  public:
    // theme: the window's, for the count badge.
    HistoryDrag(QObject* parent, ClipboardManager* store, const LoadedRows* loaded, SelectionManager* selection,
                HistoryListRows* rows, const Theme& theme);

    // Runs the drag from the item until the drop; false when it carries nothing or one runs.
    bool run(qint64 id);
    bool running() const { return running_; }
    // What a drag from the item would carry: the items with something to hand out, in list order.
    QList<ClipboardItem> items(qint64 id) const;
    // Of these loaded items, those with something to hand out, in the order given.
    QList<ClipboardItem> carried(const QList<qint64>& ids) const;
    // The data a drop takes or a save into a folder copies: files, text or an image per item.
    // file_mode: that of the files written for text and image items (item_drag_mime_data.h).
    ItemDragMimeData* make_data(const QList<ClipboardItem>& items, int file_mode = kDraggedFileMode) const;
    DragImage render_pixmap(qint64 id, int count) const;

  private:
    std::function<std::optional<QByteArray>(const QString&)> image_reader() const;
    QString images_dir() const;

    ClipboardManager* store_;
    const LoadedRows* loaded_;
    SelectionManager* selection_;
    HistoryListRows* rows_;
    const Theme& theme_;
    bool running_ = false;
};

} // namespace velqa::clipboard
