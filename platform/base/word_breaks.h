#pragma once
// Where the words of a text begin and end, as the system's dictionary-based word breaking finds
// them: Japanese and Korean text, written without spaces or with its words run together, breaks
// into the words a reader sees ("文字認識" is "文字" and "認識").

#include <QList>
#include <QString>

namespace velqa::platform {

// The word boundaries of text in UTF-16 positions, 0 and text.size() included, for the language
// code ("ja", "zh", "ko", "en" …); only 0 and the end when the system cannot break it.
QList<qsizetype> word_boundaries(const QString& text, const QString& language);

} // namespace velqa::platform
