#pragma once
// The text of a selectable layout (a pin's recognised text) as the recognition window would show
// it: the blocks as recognised rows, formatted with the user's layout, space and punctuation
// choices. Any thread, given a settings store that is not written meanwhile.

#include "recognition/ocr_text_layout.h"

#include <QString>

namespace velqa {

class ToolSettingsManager;

// settings null: the process-wide store.
QString format_ocr_layout_text(const OcrTextLayout& layout, const ToolSettingsManager* settings = nullptr);

} // namespace velqa
