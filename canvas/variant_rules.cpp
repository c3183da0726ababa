/*
 * Sorts QVariants by the exact type they hold rather than by what they could be converted to. The
 * map helpers apply the same checks to one key and treat a missing key as a mismatch, so callers
 * need no separate lookup.
 */
#include "canvas/variant_rules.h"

#include <QPointF>
#include <QVariantList>
#include <QVariantMap>

namespace velqa {

bool is_unset(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

bool holds_number(const QVariant& value)
{
    // Bool is left out on purpose of the list, so true is not a number here, and neither is text
    // such as "5".
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool variant_truth(const QVariant& value)
{
    if (is_unset(value))
        return false;
    switch (value.typeId()) {
    // Only emptiness counts for text: "0" and "false" are true. A null QString is not unset in Qt
    // 6, but it is empty and so ends up false here.
    case QMetaType::QString:
        return !value.toString().isEmpty();
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return !value.toList().isEmpty();
    case QMetaType::QVariantMap:
        return !value.toMap().isEmpty();
    case QMetaType::Bool:
        return value.toBool();
    default:
        break;
    }
    if (holds_number(value))
        return value.toDouble() != 0.0;
    return true;
}

std::optional<QPointF> point_from_variant(const QVariant& value)
{
    // No conversion is tried, so a QPoint gives nothing.
    if (value.typeId() == QMetaType::QPointF)
        return value.toPointF();
    return std::nullopt;
}

bool map_holds(const QVariantMap& state, const char* key, QMetaType::Type type)
{
    const auto it = state.constFind(QLatin1String(key));
    return it != state.constEnd() && it->typeId() == type;
}

bool map_holds_number(const QVariantMap& state, const char* key)
{
    const auto it = state.constFind(QLatin1String(key));
    return it != state.constEnd() && holds_number(*it);
}

} // namespace velqa
