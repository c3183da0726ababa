#pragma once
// Where "Pin as text" puts its page and at what size: beside the source pin, on its screen, with
// the page text at the size of the recognised text. Plain functions.

#include "ocr/ocr_result.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace velqa {

// The recognised text's pixel size: the median row height (the upper middle for an even count)
// times 0.9 times the view scale, rounded, within 12..72; 12 without rows.
int text_pin_font_size(const QList<OcrTextLine>& rows, double view_scale);

// Right of the source with a 12-pixel gap, else left of it when it passes the available area's
// right edge, then kept inside that area; unclamped when the area is invalid (no screen).
QPoint text_pin_position(const QRect& source_frame, const QRect& available, QSize page);

} // namespace velqa
