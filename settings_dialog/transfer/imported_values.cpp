#include "settings_dialog/transfer/imported_values.h"

#include "settings/setting_keys.h"
#include "settings/value_coercion.h"

#include <limits>
#include <optional>

namespace velqa::settings_transfer {

namespace {

// The value the key keeps, or nothing when its default is to apply.
std::optional<QVariant> kept_value(const SettingKeyRow& row, const std::optional<KeyRange>& range, const QString& path,
                                   const QVariant& value, const QHash<QString, QStringList>& closed_names)
{
    switch (row.default_value.type) {
    case KeyDefault::Type::integer:
    case KeyDefault::Type::real: {
        // Read as the program reads the key (its row's range and rule), so that what is saved is
        // what the settings then show; a row without a range still has to fit the int it is read as.
        const bool integer = row.default_value.type == KeyDefault::Type::integer;
        const KeyRange bounds = range.value_or(KeyRange{double(std::numeric_limits<int>::min()),
                                                        double(std::numeric_limits<int>::max()), RangeRule::clamp});
        const RangedReading reading = read_in_range(value, integer, bounds);
        if (!reading.value)
            return std::nullopt;
        return integer ? QVariant(reading.value->toInt()) : *reading.value;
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
