#pragma once
// Where the clipboard window's floating popups (item preview, quick edit) open: beside a given
// rectangle (the window's frame) or beside the pointer, always inside the available area of the
// screen under the anchor.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace velqa::clipboard {

// placement: "left" prefers the left side of rect; anything else ("auto") the right side.
// gap: the distance to the rectangle and to the area's edges (a negative gap: 10 scaled).
QPoint popup_position_in(const QRect& area, QSize size, QPoint anchor, const std::optional<QRect>& rect,
                         const QString& placement, int gap = -1);
// The same in the available geometry of the screen under anchor, else the primary screen's.
QPoint popup_position(QSize size, QPoint anchor, const std::optional<QRect>& rect, const QString& placement,
                      int gap = -1);

} // namespace velqa::clipboard
