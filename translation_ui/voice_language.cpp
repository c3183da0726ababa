/*
 * Turns the first hexadecimal id of a voice's language attribute into a QLocale by way of a fixed
 * table. parse_hex_number() does the strict number reading, and parse_voice_language() then
 * applies the range and neutral-language checks before the lookup.
 */
#include "translation_ui/voice_language.h"

#include <QStringList>

#include <algorithm>

namespace velqa {

namespace {

// The language ids of the voices Windows ships for the target languages; an id outside this
// table has no locale here.
struct LcidRow {
    std::uint32_t lcid;
    const char* name;
};

// Searched from the top, so the rows need no order. Two ids, 0x040a and 0x0c0a, give es_ES.
constexpr LcidRow kLcids[] = {
    {0x0401, "ar_SA"}, {0x0404, "zh_TW"}, {0x0407, "de_DE"}, {0x0409, "en_US"}, {0x040a, "es_ES"}, {0x040c, "fr_FR"},
    {0x0410, "it_IT"}, {0x0411, "ja_JP"}, {0x0412, "ko_KR"}, {0x0413, "nl_NL"}, {0x0415, "pl_PL"}, {0x0416, "pt_BR"},
    {0x0419, "ru_RU"}, {0x041e, "th_TH"}, {0x041f, "tr_TR"}, {0x0421, "id_ID"}, {0x0422, "uk_UA"}, {0x042a, "vi_VN"},
    {0x0804, "zh_CN"}, {0x0809, "en_GB"}, {0x0816, "pt_PT"}, {0x0c04, "zh_HK"}, {0x0c0a, "es_ES"}, {0x0c09, "en_AU"},
    {0x1009, "en_CA"}, {0x4009, "en_IN"}, {0x080a, "es_MX"}, {0x0c0c, "fr_CA"}, {0x0807, "de_CH"}, {0x0c07, "de_AT"},
};

int hex_digit(QChar c)
{
    if (c.isDigit())
        return c.digitValue();
    const char16_t u = c.unicode();
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

// "0x_409" and "4_09" both give 1033; "_409", "4__09", "409_" and "0x" give none. Spaces are not
// skipped.
std::optional<std::int64_t> parse_hex_number(const QString& text)
{
    constexpr std::int64_t kCap = std::int64_t(1) << 33;
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
        if (i < text.size() && text[i] == '_')
            ++i;
    }
    std::int64_t magnitude = 0;
    bool any_digit = false;
    bool after_separator = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '_') {
            if (!any_digit || after_separator)
                return std::nullopt;
            after_separator = true;
            continue;
        }
        const int digit = hex_digit(text[i]);
        if (digit < 0)
            return std::nullopt;
        // Below the cap, one more digit stays under 2^37 and can't overflow. Once the cap is
        // reached the loop still checks the remaining characters, so a long text with a bad one
        // gives none.
        if (magnitude < kCap)
            magnitude = std::min(kCap, magnitude * 16 + digit);
        any_digit = true;
        after_separator = false;
    }
    if (!any_digit || after_separator)
        return std::nullopt;
    return negative ? -magnitude : magnitude;
}

std::optional<QLocale> parse_voice_language(const QString& text)
{
    const auto value = parse_hex_number(text.split(';').value(0));
    // The low ten bits are the primary language, so 0x400 is refused as naming none. The number
    // cap of 2^33 lies above the upper bound here, which keeps capped values out too.
    if (!value || (*value & 0x3ff) == 0 || *value < -(std::int64_t(1) << 31) || *value > 0xffffffffLL)
        return std::nullopt;
    // A negative value wraps to 0x80000000 or more, beyond the table's ids, and so finds no row.
    const auto lcid = std::uint32_t(*value);
    for (const auto& row : kLcids) {
        if (row.lcid == lcid) {
            const QLocale locale(QString::fromLatin1(row.name));
            // QLocale falls back to the C locale for a name it does not know; that counts as no
            // language.
            if (locale == QLocale::c())
                return std::nullopt;
            return locale;
        }
    }
    return std::nullopt;
}

} // namespace velqa
