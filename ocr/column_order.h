#pragma once
// Reading order of boxes on a page with columns: the gutters between columns are found from how
// few boxes cover each stretch of the page's width, and the boxes are then read column by column,
// a box that crosses a gutter (a heading, a figure) staying where it stands between the columns'
// runs. Used for the recognised rows of a text and for the paragraphs of an in-place translation.
// Pure functions, any thread.

#include <QList>
#include <QRectF>

namespace velqa {

// The x of each gutter's middle, left to right; none on a page of fewer than four boxes.
QList<double> column_gutters(const QList<QRectF>& boxes);

// The boxes (their indexes) in reading order, as sections: each holds the boxes of one column
// between two boxes that cross a gutter, or one crossing box alone. Without gutters: one
// section, top to bottom and left to right. Inside a section: top to bottom, then left to right.
// min_column_heights: when a column's boxes span less than this many median box heights across,
// the page is read as having no columns (a table's narrow columns are read row by row).
QList<QList<qsizetype>> column_sections(const QList<QRectF>& boxes, double min_column_heights = 0);

} // namespace velqa
