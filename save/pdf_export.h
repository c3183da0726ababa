#pragma once
// Images as PDF documents: one page of the image's own size, or A4 pages with 10 mm margins on
// which a tall image runs on over as many pages as its rows need. Transparency is flattened
// onto white, since a page has no alpha.
// Threads: any thread (no widgets).

#include "save/image_format.h"

#include <QImage>
#include <QSize>

#include <vector>

class QIODevice;

namespace velqa {

struct PdfPagePlacement {
    double page_width = 0;
    double page_height = 0;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    int32_t first_row = 0;
    int32_t row_count = 0;
};

std::vector<PdfPagePlacement> pdf_page_layout(const QSize& image_size, const SaveOptions& options);
// False when there is no page to write (an empty image) or the device cannot be painted on.
bool write_pdf(const QImage& image, QIODevice* device, const SaveOptions& options);
// Rows first_row .. first_row + row_count - 1 (row_count -1: to the last row) as an opaque
// 32-bit RGB image, transparent pixels white.
QImage opaque_rows(const QImage& image, int first_row, int row_count = -1);

} // namespace velqa
