#pragma once
// The per-scene counter of number markers: the next marker gets the count of markers present
// plus an adjustable offset, kept as dynamic properties of the scene. A null scene is allowed.

#include <QString>

#include <optional>

class QGraphicsScene;

namespace velqa {

class NumberItem;

int count_number_items(const QGraphicsScene* scene);
int next_number_value(const QGraphicsScene* scene);
int set_next_number_value(QGraphicsScene* scene, int wanted, bool refresh);
int adjust_number_offset(QGraphicsScene* scene, int delta);
int assign_number_order(QGraphicsScene* scene, NumberItem* marker);
int max_number_value(const QGraphicsScene* scene, const NumberItem* marker, int substitute);
int next_number_after_edit(const QGraphicsScene* scene, const NumberItem* marker, int old_number, int new_number,
                           std::optional<int> current_next);

} // namespace velqa
