#pragma once
// Where the floating toolbar and the preview card go around the capture window: beside it,
// never over the captured rectangle or each other, and inside the screen.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace velqa {

// Above the window, else below it, else beside it (left preferred); `gap` between them.
QPoint toolbar_position(const QRect& window, const QRect& screen, QSize toolbar, int gap);

// The global top-left of the preview card of `content` size; `max_length` is the longest the
// card can become along the scroll axis.
QPoint preview_position(bool vertical, const QRect& window, const QRect& screen, const std::optional<QRect>& toolbar,
                        QSize content, int max_length);

} // namespace velqa
