#include "recognition/ocr_layout_text.h"

#include "recognition/ocr_text_format.h"
#include "settings/tool_settings_manager.h"

namespace velqa {

QString format_ocr_layout_text(const OcrTextLayout& layout, const ToolSettingsManager* settings)
{
    if (!settings)
        settings = ToolSettingsManager::instance();
    QList<OcrLine> lines;
    for (const OcrTextBlock& block : layout.blocks) {
        const QRectF r = block.bounds;
        OcrLine line;
        line.polygon = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        line.text = block.text;
        lines.append(std::move(line));
    }
    const OcrResult result = OcrResult::success(std::move(lines), 0);
    return format_ocr_plain_text(ocr_text_lines(result), settings->ocr_layout_mode(), settings->ocr_remove_spaces(),
                                 settings->ocr_punctuation());
}

} // namespace velqa
