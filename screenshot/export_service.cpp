/*
 * Draws a rectangle of the scene into a new image. Both public renders go through render_scene():
 * the selection render then passes the image through the hooks in the order they were added, while
 * the background render hides the other items around the call.
 */
#include "screenshot/export_service.h"

#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"

#include <QPainter>

#include <algorithm>

namespace velqa {

ExportService::ExportService(CanvasScene* scene)
    : scene_(scene), selection_model_(scene->selection_model()), background_item_(scene->background_item())
{
}

int ExportService::add_export_hook(ExportHook hook)
{
    hooks_.emplace_back(++last_hook_id_, std::move(hook));
    return last_hook_id_;
}

void ExportService::remove_export_hook(int id)
{
    const auto it = std::find_if(hooks_.begin(), hooks_.end(), [id](const auto& entry) { return entry.first == id; });
    if (it != hooks_.end())
        hooks_.erase(it);
}

QImage ExportService::render_scene(const QRectF& rect) const
{
    // Written as a negation so that a NaN size is refused too.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return {};
    // Fractions are cut off: 100.7 units give 100 pixels, and 0.4 gives 1, as a zero size would
    // make a null image.
    const int width = std::max(1, static_cast<int>(rect.width()));
    const int height = std::max(1, static_cast<int>(rect.height()));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    scene_->render_export(&painter, QRectF(0, 0, width, height), rect);
    painter.end();
    return image;
}

QImage ExportService::render_selection(const QRectF& rect) const
{
    QImage image = render_scene(rect);
    if (image.isNull())
        return image;
    // A copy, so that a hook may add or remove hooks without upsetting this loop.
    const auto hooks = hooks_;
    for (const auto& entry : hooks)
        image = entry.second(image, rect);
    return image;
}

QImage ExportService::render_background(const QRectF& rect) const
{
    // Topmost items come first, so a child normally has its visibility noted before hiding its
    // parent hides it as well.
    std::vector<std::pair<QGraphicsItem*, bool>> hidden;
    for (QGraphicsItem* item : scene_->items(Qt::DescendingOrder)) {
        if (item == background_item_)
            continue;
        hidden.emplace_back(item, item->isVisible());
        item->hide();
    }
    QImage image = render_scene(rect);
    for (const auto& [item, visible] : hidden)
        item->setVisible(visible);
    return image;
}

} // namespace velqa
