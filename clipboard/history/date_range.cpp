#include "clipboard/history/date_range.h"

#include <QRegularExpression>

#include <limits>

namespace velqa::clipboard {

namespace {

constexpr quint64 kPartCap = 1000000;

// The two joining words of Chinese input (zhi, dao) are written as code points.
const QRegularExpression& range_pattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{4})[\\/.-](\\d{1,2})[\\/.-](\\d{1,2})\\s*(?:-|~|\\x{81f3}|\\x{5230})\\s*"
                       "(\\d{4})[\\/.-](\\d{1,2})[\\/.-](\\d{1,2})\\s*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

int capped_part(const QRegularExpressionMatch& match, int group)
{
    return int(std::min(parse_decimal_u64(match.captured(group)), kPartCap));
}

QDate date_of(const QRegularExpressionMatch& match, int first_group)
{
    return QDate(capped_part(match, first_group), capped_part(match, first_group + 1),
                 capped_part(match, first_group + 2));
}

} // namespace

quint64 parse_decimal_u64(const QString& digits)
{
    constexpr quint64 kMax = std::numeric_limits<quint64>::max();
    quint64 value = 0;
    for (const QChar c : digits) {
        const int digit = c.digitValue();
        if (digit < 0)
            continue;
        if (value > (kMax - quint64(digit)) / 10)
            return kMax;
        value = value * 10 + quint64(digit);
    }
    return value;
}

std::optional<DateRange> parse_date_range(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch match = range_pattern().match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate first = date_of(match, 1);
    const QDate last = date_of(match, 4);
    if (!first.isValid() || !last.isValid() || first.year() < 1 || last.year() < 1 || last < first)
        return std::nullopt;
    return DateRange{first.startOfDay(), last.addDays(1).startOfDay()};
}

} // namespace velqa::clipboard
