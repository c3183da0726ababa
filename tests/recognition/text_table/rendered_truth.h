#pragma once
// The rendered ground truth of tools/table_truth/generate.py: each table's cells with their
// boxes, its caption and note boxes, and its text runs as the builder's input lines.
#include "recognition/text_table/source_lines.h"
#include "recognition/text_table/table.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace velqa::test {

struct TruthCell {
    int row, col, row_span, col_span;
    QString text;
    QRectF rect;
};

struct Truth {
    QString set;
    QImage image;
    QList<text_table::SourceLine> lines;
    QList<TruthCell> cells;
    int rows = 0, cols = 0;
    std::optional<QRectF> caption, note;
};

// One record (file in dir) with its screenshot.
Truth load_truth(const QString& dir, const QString& file);
// The built table has the truth's grid, spans and texts (white space aside), and a full-width
// caption and note row exactly where the truth has them.
bool matches_truth(const Truth& t, const text_table::Table& built);

} // namespace velqa::test
