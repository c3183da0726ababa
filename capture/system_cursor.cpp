#include "capture/system_cursor.h"

#include "platform/cursor_snapshot.h"
#include "platform/integration.h"

#include <QPainter>

#include <algorithm>
#include <mutex>

namespace velqa {

SystemCursor::SystemCursor(int x, int y, QImage icon)
    : x_(x), y_(y), icon_(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied))
{
}

std::shared_ptr<SystemCursor> SystemCursor::grab()
{
    // The integration's source keeps one connection: snapshots are taken at every capture.
    return grab(*platform::integration().cursor_source());
}

std::shared_ptr<SystemCursor> SystemCursor::grab(platform::CursorSource& source)
{
    const std::optional<platform::CursorImage> cursor = source.current_cursor();
    if (!cursor || cursor->image.isNull()) {
        return {};
    }
    const QPoint top_left = cursor->position - cursor->hot_spot;
    return std::make_shared<SystemCursor>(top_left.x(), top_left.y(), cursor->image);
}

void SystemCursor::draw(QImage& target, int origin_x, int origin_y) const
{
    const int dx = x_ - origin_x;
    const int dy = y_ - origin_y;
    const int left = std::max(dx, 0);
    const int top = std::max(dy, 0);
    const int right = std::min(target.width(), dx + width());
    const int bottom = std::min(target.height(), dy + height());
    if (left >= right || top >= bottom) {
        return;
    }
    // The pointer is blended over a copy of the background it covers, and the patch replaces
    // those pixels, opaque, so the capture keeps its opaque alpha whatever the target's format.
    QImage patch = target.copy(left, top, right - left, bottom - top).convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&patch);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QPoint(std::min(dx, 0), std::min(dy, 0)), icon_);
    }
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(left, top), patch);
}

} // namespace velqa
