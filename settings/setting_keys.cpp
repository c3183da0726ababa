#include "settings/setting_keys.h"

#include "core/environment.h"

#include <QDir>

namespace velqa {

namespace {

// The defaults of the rows by the type column of the table.
#define VELQA_DEFAULT_text(value) KeyDefault(value)
#define VELQA_DEFAULT_folder(folder) KeyDefault::computed(KeyDefault::Type::folder)
#define VELQA_DEFAULT_switch(value) KeyDefault(value)
#define VELQA_DEFAULT_integer(value) KeyDefault(static_cast<qint64>(value))
#define VELQA_DEFAULT_real(value) KeyDefault(value)
#define VELQA_DEFAULT_text_list(value) KeyDefault::text_list()
#define VELQA_DEFAULT_option_list(csv) KeyDefault::integer_list(csv)
#define VELQA_KEY(type, key, path, kind, def, getter, setter, readers)                                                 \
    SettingKeyRow{#key, path, KeyKind::kind, VELQA_DEFAULT_##type(def)},

constexpr SettingKeyRow kRows[] = {
#include "settings/setting_keys.def"
};

struct RangeRow {
    SettingKeyId id;
    KeyRange range;
};

#define VELQA_KEY(...)
#define VELQA_RANGE(key, minimum, maximum, rule)                                                                       \
    RangeRow{SettingKeyId::key, KeyRange{minimum, maximum, RangeRule::rule}},
constexpr RangeRow kRanges[] = {
#include "settings/setting_keys.def"
};

QString to_qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::span<const SettingKeyRow> setting_key_rows()
{
    return kRows;
}

std::optional<KeyRange> key_range(SettingKeyId id)
{
    for (const RangeRow& row : kRanges)
        if (row.id == id)
            return row.range;
    return std::nullopt;
}

std::optional<SettingKeyId> setting_key_id(const QString& key)
{
    static const QHash<QString, SettingKeyId> ids = [] {
        QHash<QString, SettingKeyId> hash;
        int index = 0;
        for (const SettingKeyRow& row : kRows)
            hash.insert(to_qstring(row.key), static_cast<SettingKeyId>(index++));
        return hash;
    }();
    if (const auto it = ids.constFind(key); it != ids.constEnd())
        return it.value();
    return std::nullopt;
}

const std::vector<SettingsKeyInfo>& settings_key_table()
{
    static const std::vector<SettingsKeyInfo> table = [] {
        std::vector<SettingsKeyInfo> rows;
        rows.reserve(std::size(kRows));
        for (const SettingKeyRow& row : kRows)
            rows.push_back({to_qstring(row.key), to_qstring(row.storage_path), static_cast<int>(row.kind)});
        return rows;
    }();
    return table;
}

const QHash<QString, QString>& settings_key_paths()
{
    static const QHash<QString, QString> paths = [] {
        QHash<QString, QString> hash;
        for (const SettingsKeyInfo& info : settings_key_table())
            hash.insert(info.key, info.storage_path);
        return hash;
    }();
    return paths;
}

const QSet<QString>& machine_bound_paths()
{
    static const QSet<QString> paths = [] {
        QSet<QString> set;
        for (const SettingsKeyInfo& info : settings_key_table())
            if (info.kind == static_cast<int>(KeyKind::machine))
                set.insert(info.storage_path);
        return set;
    }();
    return paths;
}

QString settings_storage_path(const QString& key)
{
    const auto& paths = settings_key_paths();
    if (const auto it = paths.constFind(key); it != paths.constEnd())
        return it.value();
    if (key.startsWith(QLatin1String("pin_")))
        return QStringLiteral("pin/") + key.mid(4);
    return QStringLiteral("app/") + key;
}

QString default_screenshot_save_path()
{
    // A test run keeps the pictures it saves inside its sandbox.
    const QString sandbox = test_sandbox_variable();
    const QString home = sandbox.isEmpty() ? QDir::homePath() : sandbox;
    return QDir::toNativeSeparators(home + QStringLiteral("/Pictures/velqa_photos"));
}

QString default_log_dir_setting()
{
    return QDir::toNativeSeparators(default_log_dir());
}

QVariant key_default_value(const SettingKeyRow& row)
{
    const KeyDefault& def = row.default_value;
    switch (def.type) {
    case KeyDefault::Type::boolean:
        return QVariant(def.boolean);
    case KeyDefault::Type::text:
        return QVariant(to_qstring(def.text));
    case KeyDefault::Type::integer:
        return QVariant(def.integer);
    case KeyDefault::Type::real:
        return QVariant(def.real);
    case KeyDefault::Type::text_list:
        return QVariant(QStringList{});
    case KeyDefault::Type::integer_list: {
        QVariantList list;
        for (const QString& item : to_qstring(def.text).split(QLatin1Char(','), Qt::SkipEmptyParts))
            list.append(QVariant(item.toLongLong()));
        return QVariant(list);
    }
    case KeyDefault::Type::save_folder:
        return QVariant(default_screenshot_save_path());
    case KeyDefault::Type::log_folder:
        return QVariant(default_log_dir_setting());
    }
    return {};
}

} // namespace velqa
