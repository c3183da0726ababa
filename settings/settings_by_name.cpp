// Reading and writing any setting by its key name, for the settings pages that hold key names
// as data. Both dispatch to the typed accessors, so a value read or written by name is the
// value the accessor reads or writes; the tables are built from the accessor lists.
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
// compiler meets many small functions instead of one function with an insert per key.
struct ReaderRow {
    const char* key;
    Reader read;
};
struct WriterRow {
    const char* key;
    Writer write;
};

#define VELQA_READ_ROW(name)                                                                                           \
    ReaderRow{#name, [](const ToolSettingsManager& s) { return QVariant::fromValue(s.name()); }},
#define VELQA_OPTION_ROW(name) ReaderRow{#name, [](const ToolSettingsManager& s) { return s.name(); }},
// clang-format off
constexpr ReaderRow kReaderRows[] = {
    VELQA_TEXT_GETTERS(VELQA_READ_ROW, VELQA_READ_ROW)
    VELQA_SWITCH_GETTERS(VELQA_READ_ROW, VELQA_READ_ROW)
    VELQA_INT_GETTERS(VELQA_READ_ROW, VELQA_READ_ROW)
    VELQA_REAL_GETTERS(VELQA_READ_ROW, VELQA_READ_ROW)
    VELQA_TEXT_LIST_GETTERS(VELQA_READ_ROW, VELQA_READ_ROW)
    VELQA_OPTION_LIST_GETTERS(VELQA_OPTION_ROW, VELQA_OPTION_ROW)
};
// clang-format on
#undef VELQA_READ_ROW
#undef VELQA_OPTION_ROW

// The setter names with the conversion of their argument; every other readable name but the
// refused ones is stored unchanged at its key's path.
#define VELQA_TEXT_ROW(name)                                                                                           \
    WriterRow{#name, [](ToolSettingsManager& s, const QVariant& v) { s.set_##name(v.toString()); }},
#define VELQA_INT_ROW(name)                                                                                            \
    WriterRow{#name, [](ToolSettingsManager& s, const QVariant& v) { s.set_##name(v.toInt()); }},
#define VELQA_REAL_ROW(name)                                                                                           \
    WriterRow{#name, [](ToolSettingsManager& s, const QVariant& v) { s.set_##name(v.toDouble()); }},
// clang-format off
constexpr WriterRow kWriterRows[] = {
    VELQA_TEXT_SETTERS(VELQA_TEXT_ROW, VELQA_TEXT_ROW)
    VELQA_INT_SETTERS(VELQA_INT_ROW)
    VELQA_REAL_SETTERS(VELQA_REAL_ROW)
};
// clang-format on
#undef VELQA_TEXT_ROW
#undef VELQA_INT_ROW
#undef VELQA_REAL_ROW

template <typename Function, typename Row, std::size_t count>
QHash<QString, Function> table_of(const Row (&rows)[count], Function Row::*function)
{
    QHash<QString, Function> table;
    table.reserve(static_cast<qsizetype>(count));
    for (const Row& row : rows)
        table.insert(by_name(row.key), row.*function);
    return table;
}

const QHash<QString, Reader>& readers()
{
    static const QHash<QString, Reader> table = table_of(kReaderRows, &ReaderRow::read);
    return table;
}

const QHash<QString, Writer>& setters()
{
    static const QHash<QString, Writer> table = table_of(kWriterRows, &WriterRow::write);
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
    const Reader reader = readers().value(key);
    if (!reader)
        return std::nullopt;
    return reader(*this);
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
