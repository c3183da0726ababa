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

// White space runs made one space, the ends trimmed: the form in which a reading's error rate
// counts the gaps between words as well.
QString spaced(QString text);

// The gaps between words of a reading against those of the truth. The two texts are aligned
// character for character without their white space (an edit-distance alignment in a band about
// the diagonal, so that pages of tens of thousands of characters align in little memory); a gap
// of the truth, white space between two characters of one of its lines, is read when the reading
// has white space between the same two characters, and a space of the reading between two
// characters that stand together inside a line of the truth is a false gap. Line breaks of either
// text are neither.
struct WordGaps {
    qsizetype truth = 0; // the truth's gaps
    qsizetype read = 0;  // of those, the ones the reading has
    qsizetype false_gaps = 0;
    double recall() const { return truth == 0 ? 1.0 : double(read) / double(truth); }
};
WordGaps word_gaps(const QString& text, const QString& truth);

} // namespace velqa::bench
