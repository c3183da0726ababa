#pragma once
// The history's date-range filter as the user types it: "2024-01-05 ~ 2024-01-31",
// "2024/1/5到2024.1.31"; both days are included whole, in local time.

#include <QDateTime>
#include <QString>

#include <optional>

namespace velqa::clipboard {

// [start, end): local midnight of the first day to local midnight after the last one.
struct DateRange {
    QDateTime start;
    QDateTime end;
    bool operator==(const DateRange&) const = default;
};

// Each character's Unicode digit value, base 10; all ones when the value would pass 2^64 - 1.
quint64 parse_decimal_u64(const QString& digits);

// A range when the trimmed text is one; none for anything else, the empty text included.
std::optional<DateRange> parse_date_range(const QString& text);

} // namespace velqa::clipboard
