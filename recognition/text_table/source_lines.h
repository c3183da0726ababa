#pragma once
// The table builder's input: recognised lines with a box for every word, cut from the OCR
// lines by the engine's word boxes or, without them, by the characters' positions.

#include "ocr/ocr_result.h"

#include <QList>
#include <QString>

namespace velqa::text_table {

struct SourceWord {
    QString text;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

struct SourceLine {
    QString text; // as recognised, not trimmed
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    QList<SourceWord> words; // never empty
};

QList<SourceLine> source_lines_from_ocr(const QList<OcrLine>& lines);

} // namespace velqa::text_table
