#pragma once
// The recognised lines of an image as paragraphs to translate in place, in reading order: blank
// and tiny lines are dropped, a tilted or vertical line is a paragraph of its own with its frame,
// the other lines are grouped into paragraphs, the paragraphs are ordered column by column where
// the page has gutters, and each paragraph's lines are joined into one text.
// Pure functions, any thread.

#include "ocr/ocr_result.h"
#include "translation_ui/overlay_block.h"

#include <optional>

namespace velqa {

QList<OverlayTextBlock> build_overlay_blocks(const OcrResult& result);

// The pieces, for tests.
namespace overlay_blocks {

struct LineRecord {
    QString text;
    QRectF rect;
    std::optional<OrientedTextGeometry> oriented;
    int paragraph = -1;
};

std::optional<OrientedTextGeometry> oriented_geometry_of_line(const OcrLine& line);
void order_paragraphs(QList<LineRecord>& paragraphs);
QString join_line_text(const QString& text, const QString& line);

} // namespace overlay_blocks

} // namespace velqa
