#pragma once
// The recognised lines of an image as paragraphs to translate in place, in reading order: blank
// and tiny lines are dropped, a tilted or vertical line is a paragraph of its own with its frame,
// the other lines are grouped into paragraphs, the paragraphs are ordered column by column where
// the page has gutters, and each paragraph's lines are joined into one text.
// Pure functions, any thread.

#include "ocr/ocr_result.h"
#include "translation_ui/overlay_block.h"

#include <QImage>

#include <optional>

namespace velqa {

QList<OverlayTextBlock> build_overlay_blocks(const OcrResult& result);

// The blocks with each paragraph parted where the size of its text, as the ink of the image
// measures it line by line, changes from one line to the next: a line of small print set close
// under a paragraph is grouped with it by the boxes alone, which a recogniser draws almost as tall
// for small text as for body text. Lines whose ink does not tell their size stay where they are.
QList<OverlayTextBlock> split_blocks_by_text_size(const QImage& image, const QList<OverlayTextBlock>& blocks);

// The pieces, for tests.
namespace overlay_blocks {

struct LineRecord {
    QString text;
    QRectF rect;
    std::optional<OrientedTextGeometry> oriented;
    int paragraph = -1;
};

std::optional<OrientedTextGeometry> oriented_geometry_of_line(const OcrLine& line);
// In reading order; paragraphs side by side whose tops lie within half of line_height (the page's
// typical line) read left to right.
void order_paragraphs(QList<LineRecord>& paragraphs, double line_height = 0);
QString join_line_text(const QString& text, const QString& line);
// Adds one line to the end of a paragraph; the first line gives the paragraph its frame.
void append_line(OverlayTextBlock& block, const QString& text, const QRectF& rect,
                 const std::optional<OrientedTextGeometry>& oriented);

} // namespace overlay_blocks

} // namespace velqa
