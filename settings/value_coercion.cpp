#include "settings/value_coercion.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velqa {

namespace {

bool is_text_like(const QVariant& value)
{
    const int id = value.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray;
}

std::optional<double> as_number(const QVariant& value)
{
    bool ok = false;
    double number = 0;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        number = value.toDouble(&ok);
        break;
    default:
        if (!is_text_like(value))
            return std::nullopt;
        number = value.toString().trimmed().toDouble(&ok);
    }
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<qint64> as_integer(const QVariant& value)
{
    // Exact for every 64-bit integer, which a detour through double is not.
    const int id = value.metaType().id();
    if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt)
        return value.toLongLong();
    if (is_text_like(value)) {
        bool ok = false;
        const qint64 exact = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return exact;
    }
    const std::optional<double> number = as_number(value);
    // 2^63 itself is out of range; every double below it truncates into qint64.
    constexpr double kLimit = 9223372036854775808.0;
    if (!number || *number >= kLimit || *number < -kLimit)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(*number));
}

// An INI value holding a comma is read back as a list; rejoin what the user wrote.
QString as_text(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

std::optional<bool> as_switch(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (is_text_like(value)) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("on"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("off"))
            return false;
    }
    if (const std::optional<double> number = as_number(value))
        return *number != 0;
    return std::nullopt;
}

std::optional<QStringList> as_text_list(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList();
    if (value.metaType().id() == QMetaType::QVariantList) {
        QStringList list;
        for (const QVariant& item : value.toList())
            list << item.toString();
        return list;
    }
    if (is_text_like(value)) {
        // A list of one element comes back from INI as plain text, an empty one as "".
        const QString text = value.toString();
        return text.isEmpty() ? QStringList{} : QStringList{text};
    }
    return std::nullopt;
}

std::optional<QVariantList> as_integer_list(const QVariant& value)
{
    QVariantList items;
    if (value.metaType().id() == QMetaType::QVariantList || value.metaType().id() == QMetaType::QStringList) {
        items = value.toList();
    } else if (is_text_like(value)) {
        for (const QString& part : value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            items << part;
    } else {
        return std::nullopt;
    }
    QVariantList list;
    for (const QVariant& item : items) {
        const std::optional<qint64> number = as_integer(item);
        if (!number)
            return std::nullopt;
        list << QVariant(*number);
    }
    return list;
}

template <typename T> QVariant or_default(const std::optional<T>& value, const QVariant& default_value)
{
    return value ? QVariant::fromValue(*value) : default_value;
}

} // namespace

QVariant coerce_tool_value(const QVariant& stored, const QVariant& default_value)
{
    switch (default_value.metaType().id()) {
    case QMetaType::Bool: {
        const QString text = as_text(stored).trimmed().toLower();
        return QVariant(text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes") ||
                        text == QLatin1String("on"));
    }
    case QMetaType::LongLong:
        return or_default(as_integer(stored), default_value);
    case QMetaType::Double:
        return or_default(as_number(stored), default_value);
    case QMetaType::QString:
        return QVariant(as_text(stored));
    default:
        return stored;
    }
}

QVariant coerce_setting_value(const QVariant& stored, const QVariant& default_value)
{
    if (!default_value.isValid())
        return stored;
    if (!stored.isValid())
        return default_value;
    switch (default_value.metaType().id()) {
    case QMetaType::Bool:
        return or_default(as_switch(stored), default_value);
    case QMetaType::LongLong:
        return or_default(as_integer(stored), default_value);
    case QMetaType::Double:
        return or_default(as_number(stored), default_value);
    case QMetaType::QString:
        if (stored.canConvert<QString>() || stored.metaType().id() == QMetaType::QStringList)
            return QVariant(as_text(stored));
        return default_value;
    case QMetaType::QStringList:
        return or_default(as_text_list(stored), default_value);
    case QMetaType::QVariantList:
        return or_default(as_integer_list(stored), default_value);
    default:
        return stored;
    }
}

RangedReading read_in_range(const QVariant& stored, bool integer, const KeyRange& range)
{
    using Outcome = RangedReading::Outcome;
    const bool clamps = range.rule != RangeRule::fallback;
    const auto bound = [&](double value) { return integer ? QVariant(static_cast<qint64>(value)) : QVariant(value); };
    // Compared as a 64-bit integer where the value is one, so that no detour through double can
    // round a number just outside a bound onto it; the bounds are whole numbers well inside 64 bits.
    const std::optional<qint64> whole = integer ? as_integer(stored) : std::nullopt;
    const std::optional<double> number = whole ? std::optional<double>(double(*whole)) : as_number(stored);
    if (!number) {
        if (range.rule != RangeRule::clamp_from_zero)
            return {Outcome::not_a_number, std::nullopt};
        return {Outcome::not_a_number, bound(std::clamp(0.0, range.minimum, range.maximum))};
    }
    const bool below = whole ? *whole < static_cast<qint64>(range.minimum) : *number < range.minimum;
    const bool above = whole ? *whole > static_cast<qint64>(range.maximum) : *number > range.maximum;
    if (below || above) {
        if (!clamps)
            return {Outcome::outside, std::nullopt};
        return {Outcome::clamped, bound(below ? range.minimum : range.maximum)};
    }
    if (whole)
        return {Outcome::kept, QVariant(*whole)};
    return {Outcome::kept, integer ? QVariant(static_cast<qint64>(std::trunc(*number))) : QVariant(*number)};
}

} // namespace velqa
