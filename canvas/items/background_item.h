#pragma once
// The bottom item of every canvas: the captured image, its block-averaged copy for the mosaic,
// and an overlay layer painted above the image.

#include <QGraphicsPixmapItem>
#include <QImage>

#include <functional>

namespace velqa {

class BackgroundItem : public QGraphicsPixmapItem {
  public:
    BackgroundItem(const QImage& image, const QRectF& scene_rect);

    QImage image();
    void set_image(const QImage& image);
    void set_image_and_pixmap(const QImage& image, const QPixmap& pixmap);
    void set_image_provider(std::function<QImage()> provider);
    void release_caches();
    void set_display_pixmap(const QPixmap& pixmap, const QTransform& transform);
    // The shown pixels drawn from provider at every paint instead of a kept pixmap, shown at size
    // (in the item's coordinates, before transform): a pin keeps its pixels packed while it is only
    // shown, its window's surface holding what is on screen.
    void set_display_provider(std::function<QPixmap()> provider, QSizeF size, const QTransform& transform);
    // What the item shows, from the kept pixmap or the provider; the size without asking for it.
    QPixmap shown_pixmap() const;
    QSize shown_size() const;
    // What is shown, to be put back after an output drew the item with other pixels.
    struct Display {
        QPixmap pixmap;
        std::function<QPixmap()> provider;
        QSizeF size;
        QTransform transform;
    };
    Display display() const;
    void restore_display(const Display& display);
    void set_overlay(const QImage& overlay, QPoint offset);
    void set_overlay_cache(const QPixmap& cache, QPoint offset, QSize source_size);
    void set_overlay_visible(bool visible);
    const QImage& overlay() const { return overlay_; }
    QPoint overlay_offset() const { return overlay_offset_; }
    bool overlay_visible() const { return overlay_visible_; }
    QImage mosaic_image(int block_size);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;

    const QRectF scene_rect;
    QSize image_size;
    // Test view of the pixel buffers: whether the kept image shares the pixmap's pixels.
    bool shares_pixmap_buffer() const;

  private:
    void share_pixmap_buffer();
    void adopt(const QImage& image, const QPixmap& pixmap);

    QImage image_;
    bool image_valid_ = false;
    std::function<QImage()> image_provider_;
    std::function<QPixmap()> display_provider_;
    QSizeF display_size_;
    int mosaic_block_ = 0;
    bool mosaic_valid_ = false;
    QImage mosaic_cache_;
    QImage overlay_;
    QPoint overlay_offset_;
    bool overlay_visible_ = true;
    QPixmap overlay_cache_;
    QPoint overlay_cache_offset_;
    QSize overlay_cache_source_size_{-1, -1};
};

// Averages each byte of 4-byte pixels over blocks of n x n (edge blocks smaller), rounding halves up.
QImage downsample_blocks(const QImage& source, int n);
// The same average of the source's colours in RGBA8888 byte order, whatever its format.
QImage block_averages(const QImage& source, int n);

} // namespace velqa
