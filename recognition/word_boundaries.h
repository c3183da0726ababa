#pragma once
// Word boundaries of one line of text, for Latin scripts as well as for Chinese and Japanese,
// whose words are not separated by spaces: ICU's word break iterator, and Qt's boundaries with
// adjacent word pieces merged when ICU cannot open an iterator. Any thread.

#include <QList>
#include <QString>

namespace velqa {

// UTF-16 offsets, ascending, from 0 to the text's length; consecutive offsets delimit one
// segment (a word, or a run of spaces or punctuation). An empty text gives [0].
QList<int> word_boundaries(const QString& text);
QList<int> qt_word_boundaries(const QString& text);

} // namespace velqa
