/*
 * Extracts an image from dragged data, paints it scaled on a card and offers a dashed frame to
 * drop it on. The zone tests the data when a drag enters, reads it again on the drop and hands the
 * image out by signal; it shows an image only when show_drop_zone_image is called. The preview
 * derives its height from its width and keeps a scaled pixmap between paints.
 */
#include "clipboard/manage/image_drop_zone.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velqa::clipboard {

namespace {

bool dark_theme()
{
    return UIThemeManager::instance()->resolved_mode() == 2;
}

} // namespace

const QStringList& image_file_suffixes()
{
    static const QStringList suffixes = {QStringLiteral(".png"), QStringLiteral(".jpg"),  QStringLiteral(".jpeg"),
                                         QStringLiteral(".bmp"), QStringLiteral(".gif"),  QStringLiteral(".webp"),
                                         QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".ico")};
    return suffixes;
}

QImage image_from_mime(const QMimeData* data)
{
    if (!data)
        return {};
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull())
            return image;
    }
    if (!data->hasUrls())
        return {};
    // toLocalFile is empty for a URL that is not a local file, so such a URL matches no suffix and
    // is passed over. The lower-case copy serves the comparison alone; the file is opened under
    // its path as given, since file names can be case-sensitive.
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        const QString lower = path.toLower();
        for (const QString& suffix : image_file_suffixes()) {
            if (!lower.endsWith(suffix))
                continue;
            const QImage image(path);
            if (!image.isNull())
                return image;
            // One failed load is enough for this file.
            break;
        }
    }
    return {};
}

// The preview.

ImagePreview::ImagePreview(const QImage& shown, QWidget* parent, int max_height_px)
    : QWidget(parent), image(shown), max_height(max_height_px)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, [this] { update(); });
}

// With an 800 x 400 image, a pixel ratio of 1, a width of 424, a cap of 240 and dialog_px
// returning its argument, the inner width is 400, the natural height 200 and the logical height
// 400, so the result is 200 + 24 = 224. Widths below 2 count as 1, which keeps a null image from
// dividing by zero; its height is then the padding alone.
int ImagePreview::height_for_width(int width) const
{
    const int pad = dialog_px(12);
    const int inner = width - 2 * pad;
    const double image_width = image.width() < 2 ? 1.0 : image.width();
    const double inner_width = inner < 2 ? 1.0 : inner;
    const double natural = image.height() / image_width * inner_width;
    const double logical = image.height() / devicePixelRatioF();
    const double cap = dialog_px(max_height);
    return 2 * pad + static_cast<int>(std::min({cap, natural, logical}));
}

void ImagePreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // setFixedHeight causes another resize, but the height depends on the width alone, so the next
    // pass finds it equal and stops.
    const int h = height_for_width(width());
    if (h != height())
        setFixedHeight(h);
}

QSize ImagePreview::sizeHint() const
{
    const int w = width() > 0 ? width() : dialog_px(420);
    return {w, height_for_width(w)};
}

void ImagePreview::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit double_clicked();
    else
        QWidget::mouseDoubleClickEvent(event);
}

// The image's pixels are divided by the device pixel ratio to get its logical size, which is
// shrunk to fit inside the padding but never enlarged. A widget smaller than its padding gives a
// negative space, raised to zero here, and the empty target makes paintEvent stop after the card.
QRect ImagePreview::target_rect() const
{
    const double ratio = devicePixelRatioF();
    const int pad = dialog_px(12);
    const QSize available(width() - 2 * pad, height() - 2 * pad);
    const QSize logical(static_cast<int>(std::nearbyint(image.width() / ratio)),
                        static_cast<int>(std::nearbyint(image.height() / ratio)));
    QSize target = logical;
    if (logical.width() > available.width() || logical.height() > available.height())
        target = logical.scaled(available.expandedTo(QSize(0, 0)), Qt::KeepAspectRatio);
    // Integer centring: in a width of 100, a target 51 wide starts at 49 - 25 = 24, leaving 25 on
    // the right.
    const int left = (width() - 1) / 2 - (target.width() - 1) / 2;
    const int top = (height() - 1) / 2 - (target.height() - 1) / 2;
    return {QPoint(left, top), target};
}

void ImagePreview::paintEvent(QPaintEvent*)
{
    const UIThemeTokens& tokens = theme_tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = dialog_px(4);
    painter.setPen(QPen(parse_color(tokens.card_stroke), 1));
    painter.setBrush(parse_color(tokens.card_fill));
    // The half-pixel offset puts the one-pixel outline on pixel centres, so it stays sharp with
    // antialiasing.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), radius, radius);
    const QRect target = target_rect();
    if (target.isEmpty())
        return;
    const double ratio = devicePixelRatioF();
    if (image.hasAlphaChannel()) {
        painter.save();
        // The tiles at the right and bottom edges can reach past the target: with a side of 8 and
        // a width of 20, the third tile covers 16 to 23. The clip cuts them off, and restore lifts
        // it before the image is drawn.
        painter.setClipRect(target);
        const bool dark = dark_theme();
        const QColor first = dark ? QColor(70, 74, 80) : QColor(255, 255, 255);
        const QColor second = dark ? QColor(56, 60, 66) : QColor(228, 231, 235);
        // A side of 0 would keep both loops from advancing.
        const int side = std::max(1, dialog_px(8));
        for (int i = 0; target.top() + i * side <= target.bottom(); ++i) {
            for (int j = 0; target.left() + j * side <= target.right(); ++j) {
                painter.fillRect(QRect(target.left() + j * side, target.top() + i * side, side, side),
                                 (i + j) % 2 == 0 ? first : second);
            }
        }
        painter.restore();
    }
    // Smooth scaling is costly, so the result is kept for one target size and pixel ratio. The
    // image itself is not part of the comparison: code that replaces it must also clear
    // cache_valid.
    if (!cache_valid || cached_width != target.width() || cached_height != target.height() || cached_ratio != ratio) {
        // Scaled to device pixels, then marked with the ratio: a target 200 wide at a ratio of 1.5
        // gets a pixmap of 300 pixels that still measures 200 in logical units.
        const QImage scaled = image.scaled(static_cast<int>(std::nearbyint(target.width() * ratio)),
                                           static_cast<int>(std::nearbyint(target.height() * ratio)),
                                           Qt::KeepAspectRatio, Qt::SmoothTransformation);
        cached_pixmap = QPixmap::fromImage(scaled);
        cached_pixmap.setDevicePixelRatio(ratio);
        cached_width = target.width();
        cached_height = target.height();
        cached_ratio = ratio;
        cache_valid = true;
    }
    painter.drawPixmap(target, cached_pixmap);
}

// The drop zone.

ImageDropZone::ImageDropZone(const QString& shown_text, QWidget* parent) : QWidget(parent), text(shown_text)
{
    setAcceptDrops(true);
    setMinimumHeight(dialog_px(150));
    layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, [this] { update(); });
}

void ImageDropZone::paintEvent(QPaintEvent*)
{
    // The preview paints its own card, so the frame and text must not show behind it.
    if (preview)
        return;
    const UIThemeTokens& tokens = theme_tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(parse_color(drag_active ? kit_accent : tokens.control_stroke), 1, Qt::DashLine, Qt::SquareCap,
             Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(parse_color(drag_active ? tokens.subtle_fill_hover : tokens.card_fill));
    const qreal radius = dialog_px(4);
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), radius, radius);
    QFont font = this->font();
    font.setPixelSize(dialog_px(13));
    painter.setFont(font);
    painter.setPen(parse_color(drag_active ? kit_accent : tokens.text_secondary));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void ImageDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    // The image is really loaded here, so a file with a matching suffix that does not load is
    // refused before the drop.
    if (image_from_mime(event->mimeData()).isNull()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    drag_active = true;
    update();
}

void ImageDropZone::dragLeaveEvent(QDragLeaveEvent*)
{
    drag_active = false;
    update();
}

void ImageDropZone::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight is reset here, whether or not the
    // image can be read.
    drag_active = false;
    update();
    const QImage image = image_from_mime(event->mimeData());
    if (image.isNull()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit image_dropped(image);
}

// The old preview is deleted from the event loop, so this may be called while one of its own
// handlers is running. Until then it is hidden and out of the layout, and the pointer is cleared
// at once so that paintEvent draws the frame again.
void show_drop_zone_image(ImageDropZone* zone, const std::optional<QImage>& image)
{
    if (zone->preview) {
        zone->layout->removeWidget(zone->preview);
        zone->preview->hide();
        zone->preview->deleteLater();
        zone->preview = nullptr;
    }
    if (image && !image->isNull()) {
        auto* preview = new ImagePreview(*image, zone, 240);
        // Replaces the pointing hand set by the preview's constructor.
        preview->setCursor(Qt::ArrowCursor);
        zone->preview = preview;
        zone->layout->addWidget(preview);
        // A child added to a parent that is already visible stays hidden until it is shown.
        preview->show();
    }
    zone->update();
}

} // namespace velqa::clipboard
