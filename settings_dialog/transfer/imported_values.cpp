#include "settings_dialog/transfer/imported_values.h"

#include "settings/setting_keys.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velqa::settings_transfer {

namespace {

std::optional<double> finite_number(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// The value the key keeps, or nothing when its default is to apply.
std::optional<QVariant> kept_value(const SettingKeyRow& row, const std::optional<KeyRange>& range, const QString& path,
                                   const QVariant& value, const QHash<QString, QStringList>& closed_names)
{
    // Within the row's range, which the program's reads accept: clamped there rather than read
    // back as the default.
    const double lowest = range ? range->minimum : double(std::numeric_limits<int>::min());
    const double highest = range ? range->maximum : double(std::numeric_limits<int>::max());
    switch (row.default_value.type) {
    case KeyDefault::Type::integer: {
        const std::optional<double> number = finite_number(value);
        if (!number)
            return std::nullopt;
        return QVariant(int(std::clamp(std::round(*number), lowest, highest)));
    }
    case KeyDefault::Type::real: {
        const std::optional<double> number = finite_number(value);
        if (!number)
            return std::nullopt;
        return range ? QVariant(std::clamp(*number, lowest, highest)) : value;
    }
    case KeyDefault::Type::text: {
        const auto names = closed_names.constFind(path);
        if (names != closed_names.cend() && !names->contains(value.toString()))
            return std::nullopt;
        return value;
    }
    default:
        return value;
    }
}

} // namespace

void keep_known_values(QVariantMap& imported, const QHash<QString, QStringList>& closed_names)
{
    int index = 0;
    for (const SettingKeyRow& row : setting_key_rows()) {
        const std::optional<KeyRange> range = key_range(static_cast<SettingKeyId>(index++));
        const QString path = QString::fromUtf8(row.storage_path.data(), qsizetype(row.storage_path.size()));
        const auto at = imported.find(path);
        if (at == imported.end())
            continue;
        if (const std::optional<QVariant> kept = kept_value(row, range, path, *at, closed_names))
            *at = *kept;
        else
            imported.erase(at);
    }
}

} // namespace velqa::settings_transfer
