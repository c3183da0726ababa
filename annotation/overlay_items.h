#pragma once
// Items of a drawing layer that are not drawings (the pointer's highlight circle and its click
// ripples): clearing, undo and the drawing list skip them.

class QGraphicsItem;

namespace velqa {

void mark_as_overlay(QGraphicsItem* item);
bool is_overlay_item(const QGraphicsItem* item);

} // namespace velqa
