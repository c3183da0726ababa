#include "canvas/items/background_item.h"

#include "core/logger.h"

#include <QDebug>
#include <QPainter>

#include <algorithm>

namespace velqa {

QImage downsample_blocks(const QImage& source, int n)
{
    const int width = source.width();
    const int height = source.height();
    const int columns = (width + n - 1) / n;
    const int rows = (height + n - 1) / n;
    QImage result(columns, rows, QImage::Format_RGBA8888);
    for (int i = 0; i < rows; ++i) {
        uchar* out = result.scanLine(i);
        const int y_end = std::min(i * n + n, height);
        for (int j = 0; j < columns; ++j) {
            const int x_end = std::min(j * n + n, width);
            quint64 sums[4] = {0, 0, 0, 0};
            for (int y = i * n; y < y_end; ++y) {
                const uchar* in = source.constScanLine(y);
                for (int x = j * n; x < x_end; ++x) {
                    for (int b = 0; b < 4; ++b)
                        sums[b] += in[x * 4 + b];
                }
            }
            const quint64 count = quint64(y_end - i * n) * quint64(x_end - j * n);
            for (int b = 0; b < 4; ++b)
                out[j * 4 + b] = static_cast<uchar>((sums[b] + count / 2) / count);
        }
    }
    return result;
}

BackgroundItem::BackgroundItem(const QImage& picture, const QRectF& rect)
    : QGraphicsPixmapItem(nullptr), scene_rect(rect), image_size(picture.size()), image_(picture), image_valid_(true)
{
    setZValue(0);
    setPixmap(QPixmap::fromImage(picture, Qt::AutoColor));
    share_pixmap_buffer();
    setOffset(scene_rect.topLeft());
    setAcceptedMouseButtons(Qt::NoButton);
    QString rect_text;
    QDebug(&rect_text).nospace() << scene_rect;
    QString offset_text;
    QDebug(&offset_text).nospace() << scene_rect.topLeft();
    log_debug(
        {"背景层创建: scene_rect={scene_rect}, offset={offset}", {{"scene_rect", rect_text}, {"offset", offset_text}}},
        "Canvas");
}

void BackgroundItem::share_pixmap_buffer()
{
    if (pixmap().hasAlphaChannel())
        return;
    const QImage shared = pixmap().toImage();
    if (shared.size() == image_.size() && shared.constBits() != image_.constBits())
        image_ = shared;
}

bool BackgroundItem::shares_pixmap_buffer() const
{
    return image_valid_ && pixmap().toImage().constBits() == image_.constBits();
}

QImage BackgroundItem::image()
{
    if (image_provider_)
        return image_provider_();
    if (!image_valid_) {
        image_ = pixmap().toImage();
        image_valid_ = true;
    }
    return image_;
}

void BackgroundItem::adopt(const QImage& picture, const QPixmap& shown)
{
    image_provider_ = nullptr;
    image_ = picture;
    image_size = picture.size();
    image_valid_ = true;
    mosaic_valid_ = false;
    mosaic_cache_ = QImage();
    setPixmap(shown);
    share_pixmap_buffer();
}

void BackgroundItem::set_image(const QImage& picture)
{
    adopt(picture, QPixmap::fromImage(picture, Qt::AutoColor));
}

void BackgroundItem::set_image_and_pixmap(const QImage& picture, const QPixmap& shown)
{
    adopt(picture, shown);
}

void BackgroundItem::set_image_provider(std::function<QImage()> provider)
{
    image_provider_ = std::move(provider);
    image_ = QImage();
    image_valid_ = false;
    mosaic_cache_ = QImage();
    mosaic_valid_ = false;
}

void BackgroundItem::release_caches()
{
    image_ = QImage();
    image_valid_ = false;
    mosaic_cache_ = QImage();
    mosaic_valid_ = false;
}

void BackgroundItem::set_display_pixmap(const QPixmap& shown, const QTransform& transform)
{
    setPixmap(shown);
    setTransform(transform);
}

void BackgroundItem::set_overlay(const QImage& overlay, QPoint offset)
{
    overlay_ = overlay;
    overlay_offset_ = offset;
    overlay_cache_ = QPixmap();
    update();
}

void BackgroundItem::set_overlay_cache(const QPixmap& cache, QPoint offset, QSize source_size)
{
    overlay_cache_ = cache;
    overlay_cache_offset_ = offset;
    overlay_cache_source_size_ = source_size;
    update();
}

void BackgroundItem::set_overlay_visible(bool visible)
{
    if (visible == overlay_visible_)
        return;
    overlay_visible_ = visible;
    update();
}

QImage BackgroundItem::mosaic_image(int block_size)
{
    const int block = block_size < 3 ? 2 : block_size;
    if (mosaic_valid_ && block == mosaic_block_ && !mosaic_cache_.isNull())
        return mosaic_cache_;
    const QImage source = image_provider_ ? image_provider_() : image();
    if (source.isNull())
        return {};
    const QImage averaged = downsample_blocks(source.convertToFormat(QImage::Format_RGBA8888), block);
    const int w = averaged.width();
    const int h = averaged.height();
    QImage padded(w + 2, h + 2, QImage::Format_RGBA8888);
    for (int y = 0; y < h + 2; ++y) {
        const auto* in = reinterpret_cast<const quint32*>(averaged.constScanLine(std::clamp(y - 1, 0, h - 1)));
        auto* out = reinterpret_cast<quint32*>(padded.scanLine(y));
        for (int x = 0; x < w + 2; ++x)
            out[x] = in[std::clamp(x - 1, 0, w - 1)];
    }
    mosaic_cache_ = padded;
    mosaic_block_ = block;
    mosaic_valid_ = true;
    return padded;
}

void BackgroundItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QGraphicsPixmapItem::paint(painter, option, widget);
    if (!overlay_visible_ || overlay_.isNull())
        return;
    if (transform().isIdentity()) {
        painter->drawImage(offset() + overlay_offset_, overlay_);
        return;
    }
    if (!overlay_cache_.isNull() && pixmap().size() == overlay_cache_source_size_) {
        painter->drawPixmap(offset() + overlay_cache_offset_, overlay_cache_);
        return;
    }
    bool invertible = false;
    const QTransform inverse = transform().inverted(&invertible);
    if (!invertible)
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setWorldTransform(inverse, true);
    painter->drawImage(offset() + overlay_offset_, overlay_);
    painter->restore();
}

} // namespace velqa
