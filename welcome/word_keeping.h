#pragma once
// Japanese and Korean wizard texts wrap between words, never inside one: Qt's line breaking may
// break between any two kana, kanji or Hangul syllables, so "文字認識" could end a line after
// "文字認". The words the system's word breaking finds are joined inside with U+2060 WORD JOINER,
// which draws nothing and forbids a break; Chinese keeps its breaks between characters.

#include <QString>

namespace velqa {

// text with the inside of each Japanese or Korean word of two or more characters joined;
// text itself for other languages (language: "ja", "ko", "zh" …).
QString keep_words_together(const QString& text, const QString& language);

} // namespace velqa
