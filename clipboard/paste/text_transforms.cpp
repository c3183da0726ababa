/*
 * Rewrites a text before it is pasted: changes of case, removal or extraction of characters, an
 * SQL value list, an appended time. Each transform takes a string and returns a new one, and
 * callers pick it by key from one registry. Most walk the text by code point through
 * for_each_code_point(), so a character outside the BMP is tested and copied whole, and they share
 * the character classes defined here. Case changes that may lengthen the text go through
 * map_case().
 */
#include "clipboard/paste/text_transforms.h"

#include <QDateTime>
#include <QStringList>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <stdexcept>

namespace velqa::clipboard {

namespace {

constexpr int kSqlLineLength = 80;

enum class FullCase { upper, lower };

// The whole string through ICU's full mapping in the root locale: one character may become
// several («ß» becomes «SS»).
QString map_case(const QString& text, FullCase target)
{
    if (text.isEmpty())
        return text;
    // ICU and Qt both store UTF-16, so the buffers are passed across without conversion. The empty
    // locale name selects the root locale; a null pointer would select the process default, where
    // a Turkish setting maps «i» to a dotted capital.
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    // Full case mapping turns one UTF-16 unit into at most three, so a single call suffices
    // without asking ICU for the length first.
    QString result(text.size() * 3 + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    auto* out = reinterpret_cast<UChar*>(result.data());
    const auto capacity = static_cast<int32_t>(result.size());
    const int32_t written = target == FullCase::upper ? u_strToUpper(out, capacity, source, length, "", &status)
                                                      : u_strToLower(out, capacity, source, length, "", &status);
    // On an ICU error the text comes back unchanged rather than half converted.
    if (U_FAILURE(status))
        return text;
    result.truncate(written);
    return result;
}

QString from_code_point(UChar32 c)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
}

template <typename Visit> void for_each_code_point(const QString& text, Visit visit)
{
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // The macro advances i itself, by two units for a surrogate pair, which is why the loop
        // header has no increment.
        U16_NEXT(units, i, length, c);
        visit(c);
    }
}

bool is_ascii_letter(UChar32 c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_ascii_digit(UChar32 c)
{
    return c >= '0' && c <= '9';
}

bool is_cased_letter(UChar32 c)
{
    if (c < 0x80)
        return is_ascii_letter(c);
    const auto type = u_charType(c);
    return type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER || type == U_TITLECASE_LETTER;
}

bool is_white_space(UChar32 c)
{
    // The tabs, line ends and U+0085 are control characters by category, so the category test
    // below would miss them. A zero-width space (U+200B) is a format character and does not count
    // as white space.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0)
        return true;
    const auto type = u_charType(c);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

QString capitalize_words(const QString& text)
{
    QString result;
    result.reserve(text.size());
    bool in_word = false;
    for_each_code_point(text, [&](UChar32 c) {
        if (is_cased_letter(c)) {
            // The first letter takes its title form, which differs from upper case for digraphs:
            // «ǆ» becomes «ǅ», not «Ǆ». The later letters are lowered, so "heLLO" gives "Hello".
            result += in_word ? map_case(from_code_point(c), FullCase::lower) : from_code_point(u_totitle(c));
            in_word = true;
            return;
        }
        result += from_code_point(c);
        const auto type = u_charType(c);
        // A number counts as the start of a word, so the letters after it are lowered: "3RD" gives
        // "3rd", not "3Rd".
        if (is_ascii_digit(c) ||
            (c >= 0x80 && (type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER)))
            in_word = true;
        else if (type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK ||
                 c == 0x27 || c == 0x2019)
            return;
        else
            in_word = false;
    });
    return result;
}

bool is_terminator(QChar c)
{
    return c == u'!' || c == u'.' || c == u'?';
}

// Raises the first character of each stretch between terminators and copies the rest as it stands:
// "hello. my PC?yes" gives "Hello. My PC?Yes". No space is needed after a terminator, so "a.b"
// gives "A.B". Each pass of the outer loop consumes a stretch or a terminator, so it ends.
QString capitalize_sentences(const QString& text)
{
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && !is_terminator(text[end]))
            ++end;
        if (end > pos) {
            // A surrogate pair is taken as two units, so that letters outside the BMP are mapped
            // and not split.
            const qsizetype first =
                text[pos].isHighSurrogate() && pos + 1 < end && text[pos + 1].isLowSurrogate() ? 2 : 1;
            result += map_case(text.mid(pos, first), FullCase::upper);
            result += QStringView(text).mid(pos + first, end - pos - first);
        }
        pos = end;
        while (pos < text.size() && is_terminator(text[pos]))
            result += text[pos++];
        // Spaces after the terminators are copied here so that the next stretch starts at its
        // first visible character; otherwise the space would be the one raised.
        while (pos < text.size()) {
            const char32_t c = text.at(pos).unicode();
            if (text[pos].isSurrogate() || !is_white_space(static_cast<UChar32>(c)))
                break;
            result += text[pos++];
        }
    }
    return result;
}

QString toggle_case(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for_each_code_point(text, [&](UChar32 c) {
        const QString one = from_code_point(c);
        const auto type = u_charType(c);
        // ASCII is decided by range and the rest by category; title-case letters match neither
        // branch and stay. Toggling twice need not restore the text: «ß» becomes "SS", then "ss".
        if ((c >= 'A' && c <= 'Z') || (c >= 0x80 && type == U_UPPERCASE_LETTER))
            result += map_case(one, FullCase::lower);
        else if ((c >= 'a' && c <= 'z') || (c >= 0x80 && type == U_LOWERCASE_LETTER))
            result += map_case(one, FullCase::upper);
        else
            result += one;
    });
    return result;
}

QString remove_linebreaks(const QString& text)
{
    QString result;
    result.reserve(text.size());
    bool after_break = false;
    for (QChar c : text) {
        const bool line_break = c == u'\r' || c == u'\n';
        // A run of line ends yields one space, so "a\r\n\nb" gives "a b". Spaces already beside a
        // break are kept.
        if (line_break && !after_break)
            result += u' ';
        else if (!line_break)
            result += c;
        after_break = line_break;
    }
    return result;
}

template <typename Keep> QString keep_code_points(const QString& text, Keep keep)
{
    QString result;
    for_each_code_point(text, [&](UChar32 c) {
        if (keep(c))
            result += from_code_point(c);
    });
    return result;
}

QString append_time(const QString& text)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A space is put before the time only when the text does not already end in a space, a tab or
    // a line feed; an empty text gives the time alone.
    if (text.isEmpty() || text.endsWith(u'\n') || text.endsWith(u' ') || text.endsWith(u'\t'))
        return text + now;
    return text + u' ' + now;
}

QStringList sql_tokens(const QString& text)
{
    QStringList tokens;
    QString current;
    for_each_code_point(text, [&](UChar32 c) {
        // Separators in a row produce no empty tokens, so "1,, 2;" gives "1" and "2". Quotes are
        // not read as grouping: a value with a space in it splits in two.
        if (is_white_space(c) || c == ',' || c == ';') {
            if (!current.isEmpty())
                tokens << current;
            current.clear();
            return;
        }
        current += from_code_point(c);
    });
    if (!current.isEmpty())
        tokens << current;
    return tokens;
}

} // namespace

QString format_sql_in_list(const QString& text, int max_line_length)
{
    if (max_line_length <= 0)
        throw std::invalid_argument("max_line_length 必须大于 0");
    const QStringList tokens = sql_tokens(text);
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        QString literal = tokens[i];
        // Doubling the quote is how SQL spells one inside a literal: O'Brien becomes 'O''Brien'.
        literal.replace(u'\'', QStringLiteral("''"));
        literal = u'\'' + literal + u'\'';
        // The comma is attached before the length is measured, so it counts towards the limit; the
        // last value has none.
        if (i + 1 < tokens.size())
            literal += u',';
        const QString candidate = line.isEmpty() ? literal : line + u' ' + literal;
        // With a limit of 10, the values aaa and bbb would need 12 characters on one line, so each
        // gets its own. A single literal longer than the limit is never broken and stands alone on
        // an overlong line.
        if (candidate.size() > max_line_length && !line.isEmpty()) {
            lines << line;
            line = literal;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(u'\n');
}

const std::map<QString, TextTransform>& TRANSFORM_REGISTRY()
{
    // Built on the first call and only read afterwards, so references to its entries stay valid
    // until the program ends.
    static const std::map<QString, TextTransform> registry = {
        {QStringLiteral("transform_uppercase"), [](const QString& t) { return map_case(t, FullCase::upper); }},
        {QStringLiteral("transform_lowercase"), [](const QString& t) { return map_case(t, FullCase::lower); }},
        {QStringLiteral("transform_capitalize_words"), capitalize_words},
        {QStringLiteral("transform_capitalize_sentences"), capitalize_sentences},
        {QStringLiteral("transform_toggle_case"), toggle_case},
        {QStringLiteral("transform_sql_in"), [](const QString& t) { return format_sql_in_list(t, kSqlLineLength); }},
        {QStringLiteral("transform_remove_linebreaks"), remove_linebreaks},
        {QStringLiteral("transform_remove_whitespace"),
         [](const QString& t) { return keep_code_points(t, [](UChar32 c) { return !is_white_space(c); }); }},
        {QStringLiteral("transform_extract_digits"),
         [](const QString& t) { return keep_code_points(t, is_ascii_digit); }},
        {QStringLiteral("transform_extract_letters"),
         [](const QString& t) { return keep_code_points(t, is_ascii_letter); }},
        {QStringLiteral("transform_append_time"), append_time},
    };
    return registry;
}

} // namespace velqa::clipboard
