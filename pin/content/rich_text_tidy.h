#pragma once
// Rich text made readable on a white page: inline images go, dark or low-contrast backgrounds
// go, and text colours that would vanish against what lies behind them go. Contrast is the WCAG
// ratio of relative luminances. Plain functions, safe on any thread for a document that thread
// owns.

#include "ui/widget_helpers.h"

#include <QBrush>
#include <QColor>

#include <optional>

class QTextCharFormat;
class QTextDocument;

namespace velqa {

inline const QColor TEXT_PAGE_COLOR(0xFF, 0xFF, 0xFF);
inline const QColor TEXT_PAGE_INK(0x1F, 0x1F, 0x1F);

// The opaque colour of a solid brush over a base colour; none for any other brush.
std::optional<QColor> composite_brush_color(const QBrush& brush, const QColor& base);
// Rule for one char format over a base colour; true when the format changed.
bool keep_readable_colors(QTextCharFormat& format, const QColor& base);
void tidy_rich_text(QTextDocument& document);

} // namespace velqa
