#pragma once
// The settings key table: every key of the program with its storage path, its kind and its
// default, written once in setting_keys.def. The key-to-path lookup, the machine-bound path set,
// the defaults of the settings manager and its typed accessors are all derived from those rows;
// a new key is one row there.
//
// Threads: the rows are constant and the derived tables are built under thread-safe static
// initialisation, so any thread may look up a key or a path.

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velqa {

enum class KeyKind : int { ordinary = 0, machine = 1, internal = 2 };

// A key's default as the table writes it; key_default_value() gives the typed QVariant.
struct KeyDefault {
    enum class Type { boolean, text, integer, real, text_list, integer_list, save_folder, log_folder };

    constexpr KeyDefault(bool value) : type(Type::boolean), boolean(value) {}
    constexpr KeyDefault(const char* value) : type(Type::text), text(value) {}
    constexpr KeyDefault(qint64 value) : type(Type::integer), integer(value) {}
    constexpr KeyDefault(double value) : type(Type::real), real(value) {}

    static constexpr KeyDefault text_list() { return KeyDefault(Type::text_list, {}); }
    // csv: the elements, comma-separated ("5,10,16,24")
    static constexpr KeyDefault integer_list(std::string_view csv) { return KeyDefault(Type::integer_list, csv); }
    // A folder computed when the manager is built (save_folder, log_folder).
    static constexpr KeyDefault computed(Type folder) { return KeyDefault(folder, {}); }

    Type type;
    bool boolean = false;
    std::string_view text;
    qint64 integer = 0;
    double real = 0;

  private:
    constexpr KeyDefault(Type type_, std::string_view text_) : type(type_), text(text_) {}
};

struct SettingKeyRow {
    std::string_view key;
    std::string_view storage_path;
    KeyKind kind;
    KeyDefault default_value;
};

// A key of the table by its row: one enumerator per row, in table order.
enum class SettingKeyId : int {
#define VELQA_KEY(type, key, ...) key,
#include "settings/setting_keys.def"
};

// What a read makes of a stored number outside a row's range, and of a value that is no number
// (the rule column of the VELQA_RANGE rows, taken from the part of the program that reads the key).
enum class RangeRule : int {
    // Outside the range: the default. No number: the default.
    fallback = 0,
    // Outside the range: the nearer bound. No number: the default.
    clamp = 1,
    // Outside the range: the nearer bound. No number: counted as 0, then clamped.
    clamp_from_zero = 2,
};

// The values a numeric row accepts, bounds included (the VELQA_RANGE rows of the table), and the
// rule for the others. An integer row's bounds are whole numbers; both fit a double exactly. The
// reads, the settings pages' controls and the import all take a key's range from here.
struct KeyRange {
    double minimum = 0;
    double maximum = 0;
    RangeRule rule = RangeRule::fallback;
};

// The range of a numeric row; nothing for a row of another type.
std::optional<KeyRange> key_range(SettingKeyId id);
// The row of a key name; nothing for a name the table does not list.
std::optional<SettingKeyId> setting_key_id(const QString& key);

// One key of the table with Qt texts (key, storage path, kind as 0, 1 or 2).
struct SettingsKeyInfo {
    QString key;
    QString storage_path;
    int kind = 0;
};

// The raw rows in table order.
std::span<const SettingKeyRow> setting_key_rows();

// The table in table order, built on first use.
const std::vector<SettingsKeyInfo>& settings_key_table();
// Key name to storage path, one entry per row.
const QHash<QString, QString>& settings_key_paths();
// The storage paths of the machine-bound rows.
const QSet<QString>& machine_bound_paths();

// The table's path for a listed key; "pin/" + the rest for another key beginning "pin_";
// "app/" + the key for any other key.
QString settings_storage_path(const QString& key);

// The typed default of a row: bool, QString, qint64 (never a 32-bit int), double, QStringList,
// or a QVariantList of qint64. The two computed folders use the platform's native separators.
QVariant key_default_value(const SettingKeyRow& row);

// The screenshot save folder and log folder defaults (native separators).
QString default_screenshot_save_path();
QString default_log_dir_setting();

} // namespace velqa
