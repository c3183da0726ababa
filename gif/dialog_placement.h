#pragma once
// Where a dialog of the recording toolbar goes so that it does not cover the recorded region: a
// dialog inside the region would be recorded with it.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace velqa {

// The top-left corner of a window frame of size `frame` beside `region` (with `gap` pixels left
// free around it), on the side with the most room among those where the frame fits on `screen`,
// centred on the region along that side and kept on the screen. None when no side has room:
// the region fills the screen.
std::optional<QPoint> position_outside(QSize frame, const QRect& region, const QRect& screen, int gap);

// The geometry of the screen at point, else of the primary screen (empty without any).
QRect screen_geometry_at(QPoint point);

} // namespace velqa
