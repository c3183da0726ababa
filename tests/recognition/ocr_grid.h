#pragma once
// Recognised lines laid out as a table for the recognition tests: one box per cell, 9 px per
// character and 16 px tall, columns 200 px and rows 34 px apart from (40, 40).
#include "ocr/ocr_result.h"

#include <QStringList>

namespace velqa::test {

inline OcrLine cell_line(const QString& text, double left, double top)
{
    OcrLine l;
    l.text = text;
    const double right = left + 9 * double(text.size());
    l.polygon = {QPointF(left, top), QPointF(right, top), QPointF(right, top + 16), QPointF(left, top + 16)};
    return l;
}

inline QList<OcrLine> grid_of(const QList<QStringList>& rows)
{
    QList<OcrLine> lines;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            lines.append(cell_line(rows[r][c], 40 + 200 * double(c), 40 + 34 * double(r)));
    }
    return lines;
}

} // namespace velqa::test
