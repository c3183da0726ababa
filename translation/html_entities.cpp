/*
 * Scans text for ampersands and replaces each reference it recognises, leaving what it cannot
 * decode as it stood. The scan splits a reference into its body and hands numbers to
 * decode_numeric_reference and names to decode_named_reference, then resumes after the part
 * consumed. Decoded output is not scanned again, so "&#38;lt;" becomes "&lt;" and stays so. Both
 * lookup tables are function-local statics, filled on first use and constant afterwards.
 */
#include "translation/html_entities.h"

#include <QHash>

#include <cstdint>

namespace velqa {

namespace {

struct NamedReference {
    const char* name;
    const char* value;
};

const NamedReference kNamedReferences[] = {
#include "html_named_references.inc"
};

const QHash<QString, QString>& named_reference_table()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> built;
        built.reserve(static_cast<qsizetype>(std::size(kNamedReferences)));
        for (const NamedReference& entry : kNamedReferences) {
            built.insert(QString::fromLatin1(entry.name), QString::fromUtf8(entry.value));
        }
        return built;
    }();
    return table;
}

// Holds an entry for the whole range 0x80 to 0x9F, some mapping to themselves. Those self-mappings
// matter: without one, 0x81 would fall through to is_dropped_code_point and vanish.
const QHash<uint32_t, char16_t>& numeric_reference_replacements()
{
    static const QHash<uint32_t, char16_t> table = {
        {0x00, 0xFFFD}, {0x0D, 0x000D}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E},
        {0x85, 0x2026}, {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039},
        {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018}, {0x92, 0x2019},
        {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122},
        {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0x009D}, {0x9E, 0x017E}, {0x9F, 0x0178},
    };
    return table;
}

bool is_dropped_code_point(uint32_t cp)
{
    // The last test matches the final two code points of any plane: 0x1FFFE & 0xFFFE is 0xFFFE,
    // and so is 0x1FFFF & 0xFFFE.
    return (cp >= 0x01 && cp <= 0x08) || cp == 0x0B || (cp >= 0x0E && cp <= 0x1F) || (cp >= 0x7F && cp <= 0x9F) ||
           (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

bool is_digit_of(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') {
        return true;
    }
    return base == 16 && ((u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'));
}

bool ends_name(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\t' || u == '\n' || u == '\f' || u == ' ' || u == '<' || u == '&' || u == '#' || u == ';';
}

} // namespace

QString decode_numeric_reference(const QString& digits, int base)
{
    qsizetype first = 0;
    // Leading zeros go first so that padding does not count towards the length limit below. The
    // last digit is kept, so "000" becomes "0" and not an empty string.
    while (first + 1 < digits.size() && digits[first] == '0') {
        ++first;
    }
    const QString significant = digits.mid(first);
    // 0x110000 is one past the last Unicode code point and stands for out of range. Ten digits fit
    // in 64 bits in either base, so longer input keeps this value without being parsed.
    uint32_t value = 0x110000;
    if (significant.size() <= 10) {
        const qulonglong parsed = significant.toULongLong(nullptr, base);
        value = parsed > 0x110000 ? 0x110000 : static_cast<uint32_t>(parsed);
    }
    const auto& replacements = numeric_reference_replacements();
    // Must come before the drop test, which also covers 0x80 to 0x9F. For example, 128 gives
    // U+20AC here instead of nothing.
    if (const auto found = replacements.constFind(value); found != replacements.constEnd()) {
        return QString(QChar(*found));
    }
    if ((value >= 0xD800 && value <= 0xDFFF) || value == 0x110000) {
        return QString(QChar(0xFFFD));
    }
    if (is_dropped_code_point(value)) {
        return {};
    }
    const char32_t cp = value;
    return QString::fromUcs4(&cp, 1);
}

QString decode_named_reference(const QString& name)
{
    const auto& table = named_reference_table();
    if (const auto found = table.constFind(name); found != table.constEnd()) {
        return *found;
    }
    // Falls back to the longest known prefix of at least two characters and keeps the rest as
    // text. If the table has "not" but no longer match, "notit" yields the value of "not" followed
    // by "it".
    for (qsizetype x = name.size() - 1; x >= 2; --x) {
        if (const auto found = table.constFind(name.left(x)); found != table.constEnd()) {
            return *found + name.mid(x);
        }
    }
    return "&" + name;
}

QString decode_html_entities(const QString& text)
{
    if (!text.contains('&')) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] != '&' || i + 1 == n) {
            out += text[i++];
            continue;
        }
        if (text[i + 1] == '#') {
            const bool hex = i + 2 < n && (text[i + 2] == 'x' || text[i + 2] == 'X');
            const int base = hex ? 16 : 10;
            const qsizetype begin = i + (hex ? 3 : 2);
            qsizetype end = begin;
            while (end < n && is_digit_of(text[end], base)) {
                ++end;
            }
            // Without digits only the ampersand is copied; the "#" or "#x" after it then passes
            // through as ordinary text.
            if (end == begin) {
                out += text[i++];
                continue;
            }
            out += decode_numeric_reference(text.mid(begin, end - begin), base);
            i = end < n && text[end] == ';' ? end + 1 : end;
            continue;
        }
        qsizetype end = i + 1;
        // The name is capped at 32 characters, which bounds the prefix search; anything beyond is
        // handled as plain text. A semicolon is added to the name afterwards, since table lookup
        // sees it as part of the name.
        while (end < n && end - (i + 1) < 32 && !ends_name(text[end])) {
            ++end;
        }
        if (end == i + 1) {
            out += text[i++];
            continue;
        }
        if (end < n && text[end] == ';') {
            ++end;
        }
        out += decode_named_reference(text.mid(i + 1, end - i - 1));
        i = end;
    }
    return out;
}

} // namespace velqa
