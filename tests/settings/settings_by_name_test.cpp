// Reading and writing by key name: the accepted names, their types, and that a name reaches the
// same path as the typed accessor.
#include "accessors_fixture.h"

#include <QSet>

namespace velqa::test {
namespace {

using ByNameTest = AccessorsTest;

const QSet<QString> kAliased = {
    "double_click_copy_close", "cross_tool_selection", "text_always_on_top", "ocr_copy_directly",
    "barcode_copy_single",     "ocr_grayscale",        "ocr_upscale"};
const QSet<QString> kRefused = {"gif_fps_options", "clipboard_window_opacity_options", "clipboard_font_size_options"};

// The type a getter returns for a row: its default's type, with integers read as int.
int getter_type_of(const SettingKeyRow& row)
{
    const int type = key_default_value(row).typeId();
    return type == QMetaType::LongLong ? QMetaType::Int : type;
}

QString name_of(const QString& key)
{
    return kAliased.contains(key) ? key + "_enabled" : key;
}

TEST_F(ByNameTest, EveryKeyIsReadableUnderOneNameWithTheTypeOfItsDefault)
{
    for (const SettingKeyRow& row : setting_key_rows()) {
        const QString key = QString::fromUtf8(row.key.data(), static_cast<qsizetype>(row.key.size()));
        SCOPED_TRACE(key.toStdString());
        const std::optional<QVariant> read = manager.value_by_key(name_of(key));
        ASSERT_TRUE(read);
        // The getter and the table's default are written apart: they must agree on the type.
        EXPECT_EQ(read->typeId(), getter_type_of(row)) << read->typeName();
        if (kAliased.contains(key)) {
            EXPECT_FALSE(manager.value_by_key(key));
        }
    }
    for (const QString& wrong : {QString("Hotkey"), QString(" hotkey"), QString("hotkey "), QString()})
        EXPECT_FALSE(manager.value_by_key(wrong));
}

// " 7 " survives only a plain write unchanged: every setter converts, trims, normalises, clamps
// or refuses it. So the writes that keep it are the plain names, and reading them back by name
// shows that the getter reads the very path the write used.
// The rows whose setter converts what it stores, by the table's own setter column.
const QSet<QString>& converting_setters()
{
    static const QSet<QString> keys = [] {
        QSet<QString> out;
#define VELQA_KEY(type, key, path, kind, def, getter, setter, readers)                                                 \
    if (QLatin1String(#setter) == QLatin1String("trimmed") || QLatin1String(#setter) == QLatin1String("custom"))       \
        out.insert(QStringLiteral(#key));
#include "settings/setting_keys.def"
#undef VELQA_KEY
        return out;
    }();
    return keys;
}

// What a stored 7 reads as by the key's row: 7 within its range, else the nearer bound where the
// row clamps and the default where it falls back.
double read_of_seven(const ToolSettingsManager& manager, const QString& key)
{
    const std::optional<KeyRange> range = key_range(*setting_key_id(key));
    if (!range || (range->minimum <= 7 && 7 <= range->maximum))
        return 7;
    if (range->rule == RangeRule::fallback)
        return manager.key_default(key).toDouble();
    return 7 < range->minimum ? range->minimum : range->maximum;
}

TEST_F(ByNameTest, PlainWritesLandAtTheGettersPathAndSettersAtTheirOwn)
{
    const QVariant probe = QString(" 7 ");
    const QSet<QString> may_refuse = {"screenshot_save_path", "screenshot_format", "clipboard_image_size",
                                      "clipboard_group_bar_position", "clipboard_multi_paste_order"};
    int plain = 0;
    int setter = 0;
    for (const SettingsKeyInfo& row : ToolSettingsManager::key_table()) {
        SCOPED_TRACE(row.key.toStdString());
        const QString name = name_of(row.key);
        const QString path = ToolSettingsManager::storage_path(row.key);
        if (kRefused.contains(row.key)) {
            EXPECT_FALSE(manager.set_value_by_key(name, QVariantList{1}));
            EXPECT_FALSE(store.contains(path));
            continue;
        }
        if (kAliased.contains(row.key)) {
            EXPECT_FALSE(manager.set_value_by_key(row.key, true));
        }
        const QVariant type_of_getter = *manager.value_by_key(name);
        ASSERT_TRUE(manager.set_value_by_key(name, probe));
        const QSettings* holder = manager.store_for_path(path);
        const QVariant written = manager.read_path(path, {});
        const bool kept = written.typeId() == QMetaType::QString && written == probe;
        EXPECT_EQ(kept, !converting_setters().contains(row.key))
            << "a plain write keeps the value unchanged exactly where the table gives no converting setter";
        if (kept) {
            ++plain;
            const QVariant read = *manager.value_by_key(name);
            switch (type_of_getter.typeId()) {
            case QMetaType::QString:
                EXPECT_EQ(read, probe);
                break;
            case QMetaType::Int:
                // A number outside the row's range reads by the row's rule.
                EXPECT_EQ(read, QVariant(int(read_of_seven(manager, row.key))));
                break;
            case QMetaType::Double:
                EXPECT_EQ(read, QVariant(read_of_seven(manager, row.key)));
                break;
            case QMetaType::QStringList:
                EXPECT_EQ(read, QVariant(QStringList{" 7 "}));
                break;
            default:
                EXPECT_EQ(read, QVariant(true));
            }
        } else {
            ++setter;
            EXPECT_TRUE(holder->contains(path) || may_refuse.contains(row.key));
        }
    }
    EXPECT_EQ(setter, QSet<QString>(converting_setters()).subtract(kRefused).size());
    EXPECT_EQ(static_cast<std::size_t>(plain + setter + kRefused.size()), ToolSettingsManager::key_table().size());
}

// The typed getters and the reading by name are generated apart from the one table: each getter
// must return what its name reads. "7.5" tells the conversions apart (an int read gives 0, a
// real 7.5, a text the text), and every key holds it at once, so a getter that reads another
// row's path shows up as well.
TEST_F(ByNameTest, EveryGetterReturnsWhatItsNameReads)
{
    for (const SettingsKeyInfo& row : ToolSettingsManager::key_table())
        manager.store_value(row.storage_path, QString("7.5"));
#define VELQA_KEY(type, key, ...)                                                                                      \
    EXPECT_EQ(QVariant::fromValue(manager.key()), manager.value_by_key(name_of(#key)).value_or(QVariant())) << #key;
#include "settings/setting_keys.def"
}

TEST_F(ByNameTest, NamedCasesFromTheSettingsPage)
{
    EXPECT_TRUE(manager.set_value_by_key("ocr_grayscale_enabled", true));
    EXPECT_EQ(stored("app/ocr_grayscale").toBool(), true);
    EXPECT_FALSE(manager.set_value_by_key("ocr_grayscale", false));
    EXPECT_EQ(manager.value_by_key("double_click_copy_close_enabled"), QVariant(manager.double_click_copy_close()));

    plant("app/gif_fps_options", QVariantList{1, 2});
    EXPECT_EQ(manager.value_by_key("gif_fps_options")->toList().size(), 4);

    EXPECT_TRUE(manager.set_value_by_key("screenshot_quality", "abc"));
    EXPECT_EQ(stored("app/screenshot_quality").toInt(), 1);
    EXPECT_TRUE(manager.set_value_by_key("custom_llm_temperature", 0.7));
    EXPECT_EQ(stored("translation/providers/custom_llm/temperature"), QVariant(QString("0.7")));
    EXPECT_TRUE(manager.set_value_by_key("smart_selection_mode", "off"));
    EXPECT_FALSE(stored("app/smart_selection").toBool());
    EXPECT_FALSE(store.contains("app/smart_selection_mode"));
    EXPECT_TRUE(manager.set_value_by_key("screenshot_save_path", "relative"));
    EXPECT_FALSE(store.contains("app/screenshot_save_path"));

    plant("app/capture_engine", "HDR");
    EXPECT_EQ(manager.value_by_key("capture_engine"), QVariant(QString("hdr")));
    EXPECT_EQ(manager.value_by_key("ocr_upscale_factor")->typeId(), QMetaType::Double);
}

TEST(MachineStoreByName, MachineBoundNamesGoToTheMachineStore)
{
    Sandbox sandbox;
    QSettings main_store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    QSettings machine(sandbox.path() + "/machine.ini", QSettings::IniFormat);
    ToolSettingsManager manager(&main_store, &machine);
    manager.set_value_by_key("has_run_before", true);
    manager.set_value_by_key("log_dir", "/logs");
    manager.set_value_by_key("hotkey_defaults_version", 2);
    EXPECT_TRUE(machine.contains("app/has_run_before"));
    EXPECT_TRUE(machine.contains("app/log_dir"));
    EXPECT_FALSE(main_store.contains("app/log_dir"));
    EXPECT_TRUE(main_store.contains("app/hotkey_defaults_version"));
    EXPECT_EQ(manager.value_by_key("log_dir"), QVariant(QString("/logs")));
}

} // namespace
} // namespace velqa::test
