/*
 * Rebuilds a recognised row from each block, with the corners of its upright bounds as the polygon
 * and no character positions, and hands the rows to the shared formatter as a successful result.
 */
#include "recognition/ocr_layout_text.h"

#include "recognition/recognized_text.h"

namespace velqa {

QString format_ocr_layout_text(const OcrTextLayout& layout, const ToolSettingsManager* settings)
{
    QList<OcrLine> lines;
    for (const OcrTextBlock& block : layout.blocks) {
        const QRectF r = block.bounds;
        OcrLine line;
        line.polygon = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        line.text = block.text;
        lines.append(std::move(line));
    }
    const OcrResult result = OcrResult::success(std::move(lines), 0);
    return format_recognized_text(ocr_text_lines(result), settings).text;
}

} // namespace velqa
