/*
 * Lays an image out as page placements measured in points, then paints each placement's rows onto
 * a PDF page. The layout step is pure arithmetic and settles which rows go where; write_pdf
 * converts its points to device units and asks opaque_rows for just the rows of the current page.
 * Page size and resolution are set before painting begins, because the first page is opened at
 * that moment.
 */
#include "save/pdf_export.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

constexpr double kA4Width = 595.2755905511812;
constexpr double kA4Height = 841.8897637795277;
constexpr double kMargin = 28.34645669291339;      // 10 mm
constexpr double kBothMargins = 56.69291338582678; // 20 mm
constexpr double kPointsPerPixel = 0.75;           // 96 pixels to the inch
constexpr double kSlack = 0.000001;

std::vector<PdfPagePlacement> image_sized_page(int width, int height, const SaveOptions& options)
{
    // A resolution below 72 counts as 72, which also rules out dividing by zero. At 144 dpi a 1440
    // pixel wide image gets a page 720 points wide.
    const double per_point = 72.0 / std::max(72, options.dpi);
    const double page_width = width * per_point;
    const double page_height = height * per_point;
    return {{page_width, page_height, 0, 0, page_width, page_height, 0, height}};
}

std::vector<PdfPagePlacement> a4_pages(int width, int height, bool landscape)
{
    const double page_width = landscape ? kA4Height : kA4Width;
    const double page_height = landscape ? kA4Width : kA4Height;
    const double available_width = page_width - kBothMargins;
    const double available_height = page_height - kBothMargins;
    // Shrinks to the available width but never enlarges. On portrait A4 (about 538.58 points
    // available), 600 pixels stay at 0.75 points each, while 1000 pixels would need 750 points and
    // are scaled to about 0.5386 points each.
    const double scale = std::min(available_width / (width * kPointsPerPixel), 1.0) * kPointsPerPixel;
    const double drawn_width = width * scale;
    const double drawn_height = height * scale;
    const double left = (available_width - drawn_width) / 2 + kMargin;
    // The slack keeps a rounding error from pushing an image that fits exactly onto a second page.
    if (available_height + kSlack >= drawn_height) {
        const double top = (available_height - drawn_height) / 2 + kMargin;
        return {{page_width, page_height, left, top, drawn_width, drawn_height, 0, height}};
    }
    // Only whole rows go on a page, so no pixel row is split. An image of 1000 by 3000 pixels on
    // portrait A4 fits 1457 rows a page, giving pages of 1457, 1457 and 86 rows. The minimum of
    // one keeps the loop below advancing.
    const int rows_per_page = std::max(1, int(std::floor(available_height / scale + kSlack)));
    std::vector<PdfPagePlacement> pages;
    for (int first = 0; first < height; first += rows_per_page) {
        const int rows = std::min(height - first, rows_per_page);
        pages.push_back({page_width, page_height, left, kMargin, drawn_width, rows * scale, first, rows});
    }
    return pages;
}

void set_up_pages(QPdfWriter& writer, const PdfPagePlacement& first_page, const SaveOptions& options)
{
    if (options.pdf_page == 0) {
        writer.setPageSize(QPageSize(QSizeF(first_page.page_width, first_page.page_height), QPageSize::Point,
                                     QStringLiteral("Screenshot")));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        return;
    }
    const auto orientation = options.pdf_page == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The writer's own margins are zero because the placements already include the 10 mm; setting
    // them here as well would shift the image twice.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point,
                                     QMarginsF(0, 0, 0, 0)));
}

} // namespace

std::vector<PdfPagePlacement> pdf_page_layout(const QSize& image_size, const SaveOptions& options)
{
    const int width = image_size.width();
    const int height = image_size.height();
    if (width < 1 || height < 1)
        return {};
    if (options.pdf_page == 1 || options.pdf_page == 2)
        return a4_pages(width, height, options.pdf_page == 2);
    return image_sized_page(width, height, options);
}

QImage opaque_rows(const QImage& image, int first_row, int row_count)
{
    // A negative count means up to the last row, and a count running past the end is cut off at
    // the image's height.
    const int last = row_count < 0 ? image.height() : std::min(image.height(), first_row + row_count);
    const QRect rows(0, first_row, image.width(), std::max(0, last - first_row));
    if (image.hasAlphaChannel()) {
        QImage flat(rows.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(QPoint(0, 0), image, rows);
        return flat;
    }
    // The whole image is passed on without a copy of its pixels; only a partial range is cut out
    // first.
    const QImage part = rows == image.rect() ? image : image.copy(rows);
    return part.convertToFormat(QImage::Format_RGB32);
}

bool write_pdf(const QImage& image, QIODevice* device, const SaveOptions& options)
{
    const std::vector<PdfPagePlacement> pages = pdf_page_layout(image.size(), options);
    if (pages.empty() || !device)
        return false;
    QPdfWriter writer(device);
    const int resolution = std::max(72, options.dpi);
    writer.setResolution(resolution);
    set_up_pages(writer, pages.front(), options);
    writer.setCreator(QStringLiteral("velqa"));
    // Declared after the writer so that it is destroyed first: on an early return the painter
    // still ends on a live writer.
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Without this hint Qt may store the images in the PDF with lossy JPEG compression.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    const double to_device = resolution / 72.0;
    for (size_t index = 0; index < pages.size(); ++index) {
        const PdfPagePlacement& page = pages[index];
        // The first page already exists once painting has begun, so a new one is requested only
        // before the later ones. A failure here can leave part of a document on the device.
        if (index > 0 && !writer.newPage())
            return false;
        // The image-sized page is filled to the writer's own whole-number size, so rounding of the
        // page dimensions leaves no uncovered strip at the edge.
        const QRectF target = options.pdf_page == 0 ? QRectF(0, 0, writer.width(), writer.height())
                                                    : QRectF(page.left * to_device, page.top * to_device,
                                                             page.width * to_device, page.height * to_device);
        painter.drawImage(target, opaque_rows(image, page.first_row, page.row_count));
    }
    return painter.end();
}

} // namespace velqa
