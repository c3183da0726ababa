#pragma once
// Where a text pin goes and how much of its page it first shows: "Pin as text" beside the source
// pin, on its screen, with the page text at the size of the recognised text; a page too tall to
// read fitted to the screen shown from its top, scrolled. Plain functions.

#include "ocr/ocr_result.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace velqa {

// The recognised text's pixel size: the median row height (the upper middle for an even count)
// times 0.9 times the view scale, rounded, within 12..72; 12 without rows.
int text_pin_font_size(const QList<OcrTextLine>& rows, double view_scale);

// Right of the source with a 12-pixel gap, else left of it when it passes the available area's
// right edge, then kept inside that area; unclamped when the area is invalid (no screen).
QPoint text_pin_position(const QRect& source_frame, const QRect& available, QSize page);

// Below this zoom a page's 16-pixel text is too small to read.
inline constexpr double TEXT_PIN_READABLE_ZOOM = 0.75;

// The page pixels a text pin's window shows at first (screen: the screen's full geometry, none
// without one). The whole page while the first geometry of pins shows it at a readable zoom (or,
// without shrinking, while it fits the screen); beyond that the page's top, its full width, as
// many rows as 95 % of the screen's height holds at the width's zoom; 1024 rows without a screen.
QSize text_pin_view_size(QSize page, std::optional<QRect> screen, bool auto_shrink);

// A window over a page's top, moved onto the screen as far as it must to lie on it whole.
QPoint text_pin_view_position(QPoint position, QSize window, const QRect& screen);

} // namespace velqa
