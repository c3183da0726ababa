#pragma once
// Reading order of boxes on a page with columns: the gutters between columns are found from how
// few boxes cover each stretch of the page's width and from text standing on both sides of them
// at the same heights, and the boxes are then read column by column,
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
// tables_read_across: columns that are not running text (reads_as_running_text), a table's, a
// form's or a code block's, read across as one region, row by row, as does such a column with
// the running text beside it when their rows pair up (a form's labels and values); each column of
// running text stays a region of its own. A page of one region reads row by row.
QList<QList<qsizetype>> column_sections(const QList<QRectF>& boxes, bool tables_read_across = false);
// The regions of tables_read_across, left to right, each with its boxes (their indexes,
// ascending), a box that runs across regions in none; nothing for a page of one region.
QList<QList<qsizetype>> reading_regions(const QList<QRectF>& boxes);

// Whether the line boxes of one column are running text: most lines several words long and,
// wrapped at the column's edge, nearly filling it; a table's cells and a form's labels are not.
// A line the detector broke into pieces close together counts as the one line it is.
bool reads_as_running_text(const QList<QRectF>& column, double line_height);
// Whether the boxes stand in columns with a gutter between them, each column running text: a
// page set in columns, which is no table even though its lines line up in rows.
bool reads_as_text_columns(const QList<QRectF>& boxes);

} // namespace velqa
