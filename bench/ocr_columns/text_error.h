// How far a read text is from the truth, for the reading-order benchmarks: both are compared
// without white space, the Chinese models not always reading the gaps between English words.
#pragma once

#include <QString>

namespace velqa::bench {

QString squeezed(QString text);
// Levenshtein distance over UTF-16 units.
qsizetype edit_distance(const QString& text, const QString& truth);
// The distance divided by the truth's length (0 for an empty truth).
double character_error(const QString& text, const QString& truth);

} // namespace velqa::bench
