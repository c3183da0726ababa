/*
 * Paints the canvas background with an optional overlay, and averages pictures into square blocks
 * for a mosaic. The full picture and what is shown are kept apart: image() answers from a
 * provider, a kept image or the pixmap, while painting uses the pixmap or a display provider.
 * Replacing the picture drops both providers and the mosaic, whereas changing only the display
 * leaves the kept picture and mosaic as they are. Averaging sums rows per byte column, with block
 * rows shared out to parallel passes, and yields RGBA8888.
 */
#include "canvas/items/background_item.h"

#include "core/logger.h"
#include "engine_common.h"

#include <QDebug>
#include <QPainter>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <optional>
#include <vector>

namespace velqa {

namespace {

// Byte order of a 4-byte source pixel relative to the RGBA8888 result.
struct ByteOrder {
    int to_output[4] = {0, 1, 2, 3}; // result channel of each source byte
    bool opaque = false;             // the source's fourth byte is padding: the result is opaque
};

// Adds one row's bytes to the column sums; 16-bit sums hold up to 257 rows of 255.
void add_row(const uchar* in, quint16* sums, int bytes)
{
    int k = 0;
#if defined(__SSE2__)
    // Interleaving with zero widens 16 bytes into two groups of eight 16-bit values, one for each
    // half of the sums. The unaligned loads and stores put no demand on either buffer's address.
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= bytes; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
        auto* s = reinterpret_cast<__m128i*>(sums + k);
        _mm_storeu_si128(s, _mm_add_epi16(_mm_loadu_si128(s), _mm_unpacklo_epi8(v, zero)));
        _mm_storeu_si128(s + 1, _mm_add_epi16(_mm_loadu_si128(s + 1), _mm_unpackhi_epi8(v, zero)));
    }
#endif
    // Finishes what the 16-byte steps leave, or the whole row without SSE2: a row of 5 pixels is
    // 20 bytes, 16 above and 4 here.
    for (; k < bytes; ++k)
        sums[k] = static_cast<quint16>(sums[k] + in[k]);
}

// The wide version, for blocks too tall for 16-bit sums.
void add_row(const uchar* in, quint32* sums, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        sums[k] += in[k];
}

// One block row: the n (or fewer) source rows are first summed per byte column, a pass that
// reads each row once front to back; then each block's columns are summed and rounded.
template <class Sum>
void average_block_row(const QImage& source, int n, int block_row, const ByteOrder& order, std::vector<Sum>& sums,
                       uchar* out)
{
    // The source must have 4 bytes per pixel and sums must hold width * 4 entries. The last block
    // row may be shorter than n, so its end is cut at the image height.
    const int width = source.width();
    const int y_begin = block_row * n;
    const int y_end = std::min(y_begin + n, source.height());
    // The buffer is reused from one block row to the next, so old sums have to go first.
    std::fill(sums.begin(), sums.end(), Sum{0});
    for (int y = y_begin; y < y_end; ++y)
        add_row(source.constScanLine(y), sums.data(), width * 4);
    const auto rows = static_cast<quint64>(y_end - y_begin);
    for (int x_begin = 0, column = 0; x_begin < width; x_begin += n, ++column) {
        const int x_end = std::min(x_begin + n, width);
        quint64 block[4] = {0, 0, 0, 0};
        for (int x = x_begin; x < x_end; ++x) {
            for (int b = 0; b < 4; ++b)
                block[b] += sums[static_cast<size_t>(x) * 4 + b];
        }
        // The true number of pixels, smaller than n * n at the right and bottom edges, so edge
        // blocks are not darkened by pixels that do not exist.
        const quint64 count = rows * quint64(x_end - x_begin);
        uchar* pixel = out + column * 4;
        // Adding half the count rounds to nearest: four pixels summing to 42 give (42 + 2) / 4 =
        // 11, where plain division would give 10.
        for (int b = 0; b < 4; ++b)
            pixel[order.to_output[b]] = static_cast<uchar>((block[b] + count / 2) / count);
        if (order.opaque)
            pixel[3] = 0xff;
    }
}

// False when a pass over the rows failed (its rows may be unwritten).
template <class Sum> bool average_block_rows(const QImage& source, int n, const ByteOrder& order, QImage& result)
{
    struct Pass {
        const QImage& source;
        int n;
        const ByteOrder& order;
        QImage& result;
    };
    Pass pass{source, n, order, result};
    // Block rows are independent and each writes only its own result row.
    const auto rows = [](void* context, uint64_t first, uint64_t end) {
        const Pass& pass = *static_cast<const Pass*>(context);
        std::vector<Sum> sums(static_cast<size_t>(pass.source.width()) * 4);
        // The non-const scanLine() would detach a shared image, so the result must have no other
        // copy while the passes write to it.
        for (uint64_t i = first; i < end; ++i)
            average_block_row(pass.source, pass.n, static_cast<int>(i), pass.order, sums,
                              pass.result.scanLine(static_cast<int>(i)));
    };
    return engine_parallel_for(static_cast<uint64_t>(result.height()), 8, rows, &pass) == ENGINE_OK;
}

QImage downsample_in_order(const QImage& source, int n, const ByteOrder& order)
{
    // Rounds up so that a partial block still gets a pixel: width 10 with n = 4 gives 3 columns,
    // the last covering 2 source pixels.
    const int columns = (source.width() + n - 1) / n;
    const int rows = (source.height() + n - 1) / n;
    QImage result(columns, rows, QImage::Format_RGBA8888);
    if (result.isNull())
        return result;
    // 257 rows of 255 sum to 65535, the largest 16-bit value; one more row could reach 65790 and
    // wrap. Smaller sums let the vector loop handle more columns at once.
    const bool done = n <= 257 ? average_block_rows<quint16>(source, n, order, result)
                               : average_block_rows<quint32>(source, n, order, result);
    // A failed pass may leave rows unwritten, so the partly filled image is dropped and a null one
    // returned.
    return done ? result : QImage();
}

// The byte order of a format whose pixels reach RGBA8888 by moving bytes alone.
std::optional<ByteOrder> byte_order_of(QImage::Format format)
{
    constexpr bool little = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    ByteOrder order;
    switch (format) {
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888: // its fourth byte is carried over as it is
        return order;
    // These formats are defined as 32-bit values, not as byte sequences, so their order in memory
    // depends on the machine.
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32:
        if (little) // bytes B, G, R, A
            order = ByteOrder{{2, 1, 0, 3}, false};
        else // bytes A, R, G, B
            order = ByteOrder{{3, 0, 1, 2}, false};
        order.opaque = format == QImage::Format_RGB32;
        return order;
    // Other formats, premultiplied ones among them, need their values converted and not just their
    // bytes moved.
    default:
        return std::nullopt;
    }
}

} // namespace

// Takes the bytes as already in result order, whatever the format says, and needs 4 bytes per
// pixel. An RGB32 picture would come out with red and blue swapped on a little-endian machine;
// block_averages() handles that case.
QImage downsample_blocks(const QImage& source, int n)
{
    if (source.isNull() || n < 1)
        return {};
    return downsample_in_order(source, n, ByteOrder{});
}

QImage block_averages(const QImage& source, int n)
{
    if (source.isNull() || n < 1)
        return {};
    // Known orders are rearranged while averaging, which spares a converted copy of the whole
    // picture.
    if (const std::optional<ByteOrder> order = byte_order_of(source.format()))
        return downsample_in_order(source, n, *order);
    return downsample_in_order(source.convertToFormat(QImage::Format_RGBA8888), n, ByteOrder{});
}

// The picture is kept beside the pixmap made from it, then share_pixmap_buffer() tries to let both
// use one buffer. Accepting no mouse buttons lets presses pass the background by.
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

// Replaces the kept picture with the pixmap's own image, so that one buffer can serve both. Must
// run after setPixmap().
void BackgroundItem::share_pixmap_buffer()
{
    // Pixmaps with alpha are usually held premultiplied, which would lose colour precision, so the
    // original picture stays.
    if (pixmap().hasAlphaChannel())
        return;
    const QImage shared = pixmap().toImage();
    // A pixmap of another size is only a stand-alone view of the picture and must not replace it.
    if (shared.size() == image_.size() && shared.constBits() != image_.constBits())
        image_ = shared;
}

bool BackgroundItem::shares_pixmap_buffer() const
{
    return image_valid_ && pixmap().toImage().constBits() == image_.constBits();
}

// A provider is asked on every call and its answer is not kept. Without one, a dropped picture is
// read back from the pixmap once and then held.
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
    // Has to come before the display provider is cleared and the pixmap replaced, because
    // boundingRect() depends on both.
    prepareGeometryChange();
    display_provider_ = nullptr;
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

// Drops the kept picture and the mosaic made from it; the shown pixmap, the display provider and
// image_size stay unchanged.
void BackgroundItem::set_image_provider(std::function<QImage()> provider)
{
    image_provider_ = std::move(provider);
    image_ = QImage();
    image_valid_ = false;
    mosaic_cache_ = QImage();
    mosaic_valid_ = false;
}

// Frees memory only; both are made again on demand, the picture by image() and the mosaic by
// mosaic_image().
void BackgroundItem::release_caches()
{
    image_ = QImage();
    image_valid_ = false;
    mosaic_cache_ = QImage();
    mosaic_valid_ = false;
}

void BackgroundItem::set_display_pixmap(const QPixmap& shown, const QTransform& transform)
{
    prepareGeometryChange();
    display_provider_ = nullptr;
    setPixmap(shown);
    setTransform(transform);
}

// The size is given separately so that bounds and shape can be answered without calling the
// provider. The pixmap is emptied, as painting no longer uses it.
void BackgroundItem::set_display_provider(std::function<QPixmap()> provider, QSizeF size, const QTransform& transform)
{
    prepareGeometryChange();
    display_provider_ = std::move(provider);
    display_size_ = size;
    setPixmap(QPixmap());
    setTransform(transform);
    update();
}

QPixmap BackgroundItem::shown_pixmap() const
{
    return display_provider_ ? display_provider_() : pixmap();
}

QSize BackgroundItem::shown_size() const
{
    // In logical units: a pixmap 200 pixels wide with a device pixel ratio of 2 reports 100.
    return display_provider_ ? display_size_.toSize() : pixmap().deviceIndependentSize().toSize();
}

// Pairs with restore_display(), which tells the two modes apart by whether a provider is set.
BackgroundItem::Display BackgroundItem::display() const
{
    return Display{display_provider_ ? QPixmap() : pixmap(), display_provider_, display_size_, transform()};
}

void BackgroundItem::restore_display(const Display& shown)
{
    if (shown.provider)
        set_display_provider(shown.provider, shown.size, shown.transform);
    else
        set_display_pixmap(shown.pixmap, shown.transform);
}

QRectF BackgroundItem::boundingRect() const
{
    if (!display_provider_)
        return QGraphicsPixmapItem::boundingRect();
    return display_size_.isEmpty() ? QRectF() : QRectF(offset(), display_size_);
}

QPainterPath BackgroundItem::shape() const
{
    // With a provider the base class would see only an empty pixmap, so the full display rectangle
    // is used instead.
    if (!display_provider_)
        return QGraphicsPixmapItem::shape();
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void BackgroundItem::set_overlay(const QImage& overlay, QPoint offset)
{
    overlay_ = overlay;
    overlay_offset_ = offset;
    // The cache was made for the previous overlay, so set_overlay_cache() has to be called after
    // this one.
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
    // Blocks are at least 2 pixels wide, so 0, 1 and negative sizes share the cache entry of 2.
    const int block = block_size < 3 ? 2 : block_size;
    if (mosaic_valid_ && block == mosaic_block_ && !mosaic_cache_.isNull())
        return mosaic_cache_;
    const QImage source = image_provider_ ? image_provider_() : image();
    if (source.isNull())
        return {};
    const QImage averaged = block_averages(source, block);
    const int w = averaged.width();
    const int h = averaged.height();
    // A one-pixel border repeats the nearest edge pixel: for w = 3, the columns read 0, 0, 1, 2,
    // 2. Pixel x of the averages therefore sits at x + 1 in the result, and readers must allow for
    // that shift.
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
    // Counted in device pixels, unlike shown_size(), for comparison with the size the overlay
    // cache was made for.
    QSize shown_size = pixmap().size();
    if (display_provider_) {
        // What the pixmap item draws, from the provider's pixels (the background is never selected).
        const QPixmap shown = display_provider_();
        shown_size = shown.size();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, transformationMode() == Qt::SmoothTransformation);
        painter->drawPixmap(offset(), shown);
    } else {
        QGraphicsPixmapItem::paint(painter, option, widget);
    }
    if (!overlay_visible_ || overlay_.isNull())
        return;
    if (transform().isIdentity()) {
        painter->drawImage(offset() + overlay_offset_, overlay_);
        return;
    }
    // The cache is drawn under the item's transform and fits only while the shown pixmap has the
    // size it was made for.
    if (!overlay_cache_.isNull() && shown_size == overlay_cache_source_size_) {
        painter->drawPixmap(offset() + overlay_cache_offset_, overlay_cache_);
        return;
    }
    bool invertible = false;
    const QTransform inverse = transform().inverted(&invertible);
    if (!invertible)
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Cancels the item's own transform, so the overlay lands in the parent's coordinates: under a
    // scale of 2, an offset of 10 stays at 10 instead of moving to 20. A transform without an
    // inverse draws no overlay.
    painter->setWorldTransform(inverse, true);
    painter->drawImage(offset() + overlay_offset_, overlay_);
    painter->restore();
}

} // namespace velqa
