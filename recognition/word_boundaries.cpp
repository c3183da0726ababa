/*
 * Splits a line of text into word segments, returned as offsets into its UTF-16 units. ICU's
 * iterator does the work; if it cannot be opened, Qt's boundary finder takes over. Qt's pieces are
 * then joined wherever word characters stand on both sides of a boundary.
 */
#include "recognition/word_boundaries.h"

#include <QTextBoundaryFinder>

#include <unicode/ubrk.h>

namespace velqa {

namespace {

bool is_word_char(char32_t c)
{
    // ASCII is decided by hand, so an underscore does not count as a word character.
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return QChar::isLetterOrNumber(c);
}

// Whole code points, so that ideographs outside the Basic Multilingual Plane merge like the
// others.
bool holds_word_char(const QString& text, int from, int to)
{
    for (int i = from; i < to; ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < to && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (is_word_char(c))
            return true;
    }
    return false;
}

} // namespace

QList<int> word_boundaries(const QString& text)
{
    if (text.isEmpty())
        return {0};
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* iterator =
        ubrk_open(UBRK_WORD, "", reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    if (!iterator)
        return qt_word_boundaries(text);
    // ICU warnings pass this test; actual errors lead to the fallback.
    if (U_FAILURE(status)) {
        ubrk_close(iterator);
        return qt_word_boundaries(text);
    }
    QList<int> result{0};
    // The iterator reads the string in place, so the text must stay unchanged until it is closed.
    // Its last boundary is the text's length.
    for (int32_t at = ubrk_next(iterator); at != UBRK_DONE; at = ubrk_next(iterator))
        result.append(at);
    ubrk_close(iterator);
    return result;
}

QList<int> qt_word_boundaries(const QString& text)
{
    if (text.isEmpty())
        return {0};
    QList<int> found{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        if (at != found.last())
            found.append(int(at));
    }
    QList<int> result{0};
    for (qsizetype k = 1; k + 1 < found.size(); ++k) {
        const bool before = holds_word_char(text, found[k - 1], found[k]);
        const bool after = holds_word_char(text, found[k], found[k + 1]);
        // A boundary goes only when both neighbouring pieces hold a word character. Two ideographs
        // found as 0, 1, 2 become 0, 2, while a space between words keeps both its boundaries.
        if (!before || !after)
            result.append(found[k]);
    }
    // The loop stops before the last boundary, which has no piece after it, so the end is added
    // here.
    result.append(int(text.size()));
    return result;
}

} // namespace velqa
