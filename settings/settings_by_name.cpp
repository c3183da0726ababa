// Reading and writing any setting by its key name, for the settings pages that hold key names
// as data. Both dispatch to the typed accessors, so a value read or written by name is the
// value the accessor reads or writes; the tables are built from the key table (setting_keys.def).
#include "settings/tool_settings_manager.h"

#include <QHash>

#include <array>

namespace velqa {

namespace {

// Keys read and written by name under the key followed by "_enabled" only.
constexpr std::array<const char*, 7> kEnabledAliasKeys = {
    "double_click_copy_close", "cross_tool_selection", "text_always_on_top", "ocr_copy_directly",
    "barcode_copy_single",     "ocr_grayscale",        "ocr_upscale",
};

// The built-in option lists: readable by name, never writable.
constexpr std::array<const char*, 3> kRefusedWriteKeys = {"gif_fps_options", "clipboard_window_opacity_options",
                                                          "clipboard_font_size_options"};

QString by_name(const char* key)
{
    const QString name = QString::fromLatin1(key);
    for (const char* alias : kEnabledAliasKeys)
        if (name == QLatin1String(alias))
            return name + QStringLiteral("_enabled");
    return name;
}

using Reader = QVariant (*)(const ToolSettingsManager&);
using Writer = void (*)(ToolSettingsManager&, const QVariant&);

// One row per readable name: the tables are built by a loop over these rows, so that the
// compiler meets a few small functions instead of one function with an insert per key. A key
// whose getter is generated reads through the manager's generated reads (read is null); one
// whose getter is written by hand calls it.
struct ReaderRow {
    const char* key;
    SettingKeyId id;
    Reader read;
};
struct WriterRow {
    const char* key;
    Writer write;
};

#define VELQA_READ_BY_uniform(name) nullptr
#define VELQA_READ_BY_custom(name) [](const ToolSettingsManager& s) { return QVariant::fromValue(s.name()); }
#define VELQA_KEY(type, key, path, kind, def, getter, setter, readers)                                                 \
    ReaderRow{#key, SettingKeyId::key, VELQA_READ_BY_##getter(key)},
constexpr ReaderRow kReaderRows[] = {
#include "settings/setting_keys.def"
};

// The keys with a setter, with the conversion of their argument; every other readable name but
// the refused ones is stored unchanged at its key's path.
#define VELQA_WRITE_AS(name, convert)                                                                                  \
    WriterRow{#name, [](ToolSettingsManager& s, const QVariant& v) { s.set_##name(v.convert()); }},
#define VELQA_WRITE_AS_text(name) VELQA_WRITE_AS(name, toString)
#define VELQA_WRITE_AS_folder(name) VELQA_WRITE_AS(name, toString)
#define VELQA_WRITE_AS_integer(name) VELQA_WRITE_AS(name, toInt)
#define VELQA_WRITE_AS_real(name) VELQA_WRITE_AS(name, toDouble)
#define VELQA_WRITE_BY_none(type, name)
// Plain setters write unchanged, as the by-name plain write does.
#define VELQA_WRITE_BY_plain(type, name)
#define VELQA_WRITE_BY_trimmed(type, name) VELQA_WRITE_AS_##type(name)
#define VELQA_WRITE_BY_custom(type, name) VELQA_WRITE_AS_##type(name)
#define VELQA_KEY(type, key, path, kind, def, getter, setter, readers) VELQA_WRITE_BY_##setter(type, key)
constexpr WriterRow kWriterRows[] = {
#include "settings/setting_keys.def"
};
#undef VELQA_WRITE_AS

// Each row's by-name name to what pick makes of the row.
template <typename Value, typename Row, std::size_t count, typename Pick>
QHash<QString, Value> table_of(const Row (&rows)[count], Pick pick)
{
    QHash<QString, Value> table;
    table.reserve(static_cast<qsizetype>(count));
    for (const Row& row : rows)
        table.insert(by_name(row.key), pick(row));
    return table;
}

const QHash<QString, const ReaderRow*>& readers()
{
    static const auto table = table_of<const ReaderRow*>(kReaderRows, [](const ReaderRow& row) { return &row; });
    return table;
}

const QHash<QString, Writer>& setters()
{
    static const auto table = table_of<Writer>(kWriterRows, [](const WriterRow& row) { return row.write; });
    return table;
}

// By-name name to the key-table key whose path a plain write uses.
const QHash<QString, QString>& plain_write_keys()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const SettingsKeyInfo& row : settings_key_table()) {
            const QString name = by_name(row.key.toLatin1().constData());
            t.insert(name, row.key);
        }
        for (const char* refused : kRefusedWriteKeys)
            t.remove(QString::fromLatin1(refused));
        for (auto it = setters().constBegin(); it != setters().constEnd(); ++it)
            t.remove(it.key());
        return t;
    }();
    return table;
}

} // namespace

std::optional<QVariant> ToolSettingsManager::value_by_key(const QString& key) const
{
    const ReaderRow* row = readers().value(key);
    if (!row)
        return std::nullopt;
    return row->read ? row->read(*this) : generated_value(row->id);
}

bool ToolSettingsManager::set_value_by_key(const QString& key, const QVariant& value)
{
    if (const Writer writer = setters().value(key)) {
        writer(*this, value);
        return true;
    }
    const auto plain = plain_write_keys().constFind(key);
    if (plain == plain_write_keys().constEnd())
        return false;
    // The two credential names among the plain ones are stored protected as text.
    const QString path = storage_path(plain.value());
    store_value(path, is_protected_path(path) ? QVariant(value.toString()) : value);
    return true;
}

} // namespace velqa
