/*
 * Cuts a text at its word boundaries, joins the characters inside each word and strings the pieces
 * together again, leaving the places between words open to a line break.
 */
#include "welcome/word_keeping.h"

#include "platform/base/word_breaks.h"

#include <algorithm>

namespace velqa {

namespace {

constexpr QChar kWordJoiner(0x2060);

// Kana, kanji and Hangul: the scripts whose words Qt's line breaking would cut.
bool breaks_inside_words(char32_t c)
{
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}

QString joined_word(QStringView word)
{
    // Working on code points keeps a joiner from landing inside a surrogate pair. One matching
    // character is enough to join the whole word, Latin letters included.
    const QList<uint> points = word.toUcs4();
    const bool joins = points.size() > 1 && std::any_of(points.begin(), points.end(),
                                                        [](uint c) { return breaks_inside_words(char32_t(c)); });
    if (!joins)
        return word.toString();
    QString out;
    // Four characters need three joiners, seven units in all, so twice the length is enough.
    out.reserve(word.size() * 2);
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i > 0)
            out.append(kWordJoiner);
        out.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&points[i]), 1));
    }
    return out;
}

} // namespace

QString keep_words_together(const QString& text, const QString& language)
{
    if (language != QLatin1String("ja") && language != QLatin1String("ko"))
        return text;
    const QList<qsizetype> boundaries = platform::word_boundaries(text, language);
    QString out;
    out.reserve(text.size() * 2);
    // Neighbouring boundaries enclose one piece: 0, 2, 4 give [0, 2) and [2, 4). The list must run
    // from 0 to the text's end, as anything outside it is not copied.
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i)
        out.append(joined_word(QStringView(text).mid(boundaries[i], boundaries[i + 1] - boundaries[i])));
    return out;
}

} // namespace velqa
