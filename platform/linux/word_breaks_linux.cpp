/*
 * Asks ICU for the word breaks of a text and returns them as UTF-16 offsets, both ends included.
 * When ICU cannot do it, the text counts as one single piece.
 */
#include "platform/base/word_breaks.h"

#include <unicode/ubrk.h>
#include <unicode/utypes.h>

#include <memory>

namespace velqa::platform {

namespace {

struct BreakIteratorClose {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

} // namespace

QList<qsizetype> word_boundaries(const QString& text, const QString& language)
{
    const QList<qsizetype> whole = {0, text.size()};
    if (text.isEmpty())
        return {0};
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray locale = language.toLatin1();
    std::unique_ptr<UBreakIterator, BreakIteratorClose> words(ubrk_open(UBRK_WORD, locale.constData(),
                                                                        reinterpret_cast<const UChar*>(text.utf16()),
                                                                        static_cast<int32_t>(text.size()), &status));
    if (U_FAILURE(status) || !words)
        return whole;
    QList<qsizetype> boundaries;
    for (int32_t at = ubrk_first(words.get()); at != UBRK_DONE; at = ubrk_next(words.get()))
        boundaries.append(at);
    // Callers can rely on offsets that run from 0 to the text's length, so neighbouring pairs
    // cover it without gaps: "ab cd" gives 0, 2, 3, 5, the space being a piece too.
    if (boundaries.isEmpty() || boundaries.front() != 0 || boundaries.back() != text.size())
        return whole;
    return boundaries;
}

} // namespace velqa::platform
