#pragma once
// Table reconstruction: the text boxes of one recognised screenshot become a grid of rows,
// columns and spanned cells, with a caption row and a note row when the lines around it read so.
//
// A pure computation without shared state: several recognitions may build at once.

#include "recognition/text_table/source_lines.h"
#include "recognition/text_table/table.h"
#include "recognition/text_table/tree_ensemble.h"

#include <QImage>

namespace velqa::text_table {

// At most this many boxes are built; more count as no table.
inline constexpr int MAX_TABLE_BOXES = 3000;

Table build_table(const QImage& image, const QList<SourceLine>& lines);
// The same with other trained tables (an empty ensemble decides by its rule).
Table build_table(const QImage& image, const QList<SourceLine>& lines, const TableModels& models);

} // namespace velqa::text_table
