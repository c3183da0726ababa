#include "clipboard/history/history_drag.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/history/history_list_rows.h"
#include "clipboard/history/item_drag_mime_data.h"
#include "clipboard/history/loaded_rows.h"
#include "clipboard/history/preview_popup.h"
#include "clipboard/history/selection_manager.h"
#include "ui/drag_out_mime_data.h"
#include "ui/ui_scale_manager.h"

#include <QCursor>
#include <QListWidget>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velqa::clipboard {

namespace {

constexpr int kMaxDragWidth = 240;

void paint_count_badge(QPixmap& pixmap, int count, const QString& color)
{
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = pixmap.width() / pixmap.devicePixelRatio();
    const int side = ui_px(20);
    const int inset = ui_px(4);
    const QRectF circle(width - inset - side, inset, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(color));
    painter.drawEllipse(circle);
    QFont font = painter.font();
    font.setPointSize(ui_px(11));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, QString::number(count));
}

} // namespace

HistoryDrag::HistoryDrag(QObject* parent, ClipboardManager* store, const LoadedRows* loaded,
                         SelectionManager* selection, HistoryListRows* rows, const Theme& theme)
    : QObject(parent), store_(store), loaded_(loaded), selection_(selection), rows_(rows), theme_(theme)
{
}

std::function<std::optional<QByteArray>(const QString&)> HistoryDrag::image_reader() const
{
    return [store = store_](const QString& image_id) { return store->image_bytes(image_id); };
}

QString HistoryDrag::images_dir() const
{
    return store_->images_dir().value_or(QString());
}

QList<ClipboardItem> HistoryDrag::items(qint64 id) const
{
    const QList<qint64> marked = selection_->marked_ids(false);
    return carried(marked.contains(id) ? marked : QList<qint64>{id});
}

QList<ClipboardItem> HistoryDrag::carried(const QList<qint64>& ids) const
{
    const QString images = images_dir();
    QList<ClipboardItem> items;
    for (const qint64 each : ids) {
        const std::optional<ClipboardItem> item = loaded_->loaded_item(each);
        if (item && item_can_drag_out(*item, images, image_reader()))
            items << *item;
    }
    return items;
}

ItemDragMimeData* HistoryDrag::make_data(const QList<ClipboardItem>& items, int file_mode) const
{
    return new ItemDragMimeData(items, images_dir(), drag_out_temp_dir(), image_reader(), file_mode);
}

bool HistoryDrag::run(qint64 id)
{
    if (running_)
        return false;
    const QList<ClipboardItem> dragged = items(id);
    if (dragged.isEmpty())
        return false;
    PreviewPopup::instance()->hide_preview();
    const DragImage image = render_pixmap(id, dragged.size());
    running_ = true;
    // The drag takes the data over and deletes it once the drop is done.
    exec_drag_out(rows_->list(), make_data(dragged), image.pixmap, image.hot_spot);
    running_ = false;
    return true;
}

DragImage HistoryDrag::render_pixmap(qint64 id, int count) const
{
    DragImage out;
    const int row = rows_->row_of(id);
    if (row < 0)
        return out;
    const QListWidget* list = rows_->list();
    QWidget* viewport = list->viewport();
    const QRect rect = list->visualItemRect(list->item(row)).intersected(viewport->rect());
    if (rect.isEmpty())
        return out;
    QPixmap grab = viewport->grab(rect);
    const qreal ratio = grab.devicePixelRatio();
    const int max_width = ui_px(kMaxDragWidth);
    double scale = 1.0;
    if (rect.width() > max_width) {
        scale = double(max_width) / rect.width();
        grab = grab.scaledToWidth(int(std::lround(max_width * ratio)), Qt::SmoothTransformation);
        grab.setDevicePixelRatio(ratio);
    }
    const QSizeF size = grab.deviceIndependentSize();
    const QPoint pointer = viewport->mapFromGlobal(QCursor::pos()) - rect.topLeft();
    out.hot_spot = QPoint(std::clamp(int(std::lround(pointer.x() * scale)), 0, std::max(int(size.width()) - 1, 0)),
                          std::clamp(int(std::lround(pointer.y() * scale)), 0, std::max(int(size.height()) - 1, 0)));
    if (count > 1)
        paint_count_badge(grab, count, theme_.colors.accent);
    out.pixmap = grab;
    return out;
}

} // namespace velqa::clipboard
