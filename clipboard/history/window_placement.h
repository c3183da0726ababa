#pragma once
// Where the history window goes when it is shown: back at its saved place when that place still
// lies on a screen that can hold it, else beside the pointer; and out of the way of a rectangle
// the opener hands over (the capture selection). Pure geometry in screen pixels.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace velqa::clipboard {

struct ScreenArea {
    QRect geometry;
    // The work area: the geometry without panels and docks.
    QRect available;
};

struct PlacementRequest {
    // "clipboard/open_position" is "previous".
    bool reopen_at_saved = false;
    std::optional<QPoint> saved;
    QPoint current;
    QSize size;
    QPoint pointer;
    // Invalid when the opener handed over none.
    QRect avoid;
};

// The window's new top-left corner; current when no rule moves it.
QPoint position_on_show(const PlacementRequest& request, const QList<ScreenArea>& screens);

} // namespace velqa::clipboard
