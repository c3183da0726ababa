#pragma once
// How far a linear code reaches along its bars. The reader, asked for one code, stops once two
// scan lines agree, so the place it gives is a thin band across the bars; the bars themselves
// run on as long as each line across them looks like the one before. Pure computation: any
// thread.

#include <QRect>

class QImage;

namespace velqa {

// grey: Format_Grayscale8; band: the reader's place of the code (its bounding box), wider than
// high for bars standing upright, higher than wide for bars lying down; within: the area the
// code was read in. The band grown along the bars, line by line, while a line differs little
// from the one before it and still has the contrast of bars; kept inside within.
QRect linear_code_extent(const QImage& grey, const QRect& band, const QRect& within);

} // namespace velqa
