// The key table against the storage rules it must follow, and every key's default read back
// through the manager with its kind.
#include "settings/setting_keys.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/test_env.h"

#include "core/environment.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <map>

namespace velqa {
namespace {

// The storage rules of the sections, as the head of settings/setting_keys.def states them, written
// again independently of the table so that a row typed wrongly into the table shows up here.
QString path_by_section_rules(const QString& key)
{
    // These clipboard keys are stored under app/ with their full name, while the others lose their
    // prefix: clipboard_window_width becomes app/clipboard_window_width, but
    // clipboard_window_opacity becomes clipboard/window_opacity.
    static const QStringList app_clipboard_keys = {"clipboard_take_over_win_v", "clipboard_file_reference_enabled",
                                                   "clipboard_special_paste",   "clipboard_window_width",
                                                   "clipboard_window_height",   "clipboard_window_opacity_options",
                                                   "clipboard_paste_with_html", "clipboard_font_size_options"};
    // Whole keys are looked up before the prefix rules because some of them would match a wrong
    // one: deepl_api_key would be taken for a field of the deepl provider and end as
    // translation/providers/deepl/api_key.
    static const std::map<QString, QString> spelled_out = {
        {"translation_provider", "translation/active_provider"},
        {"screenshot_translate_mode", "translation/screenshot_mode"},
        {"baidu_translate_machine", "translation/providers/baidu/machine_translation"},
        {"volcengine_translate_access_key", "translation/providers/volcengine/access_key_id"},
        {"volcengine_translate_secret_key", "translation/providers/volcengine/secret_access_key"},
        {"gif_fps", "gif/fps"},
        {"long_stitch_ignore_top_pixels", "screenshot/long_stitch_ignore_top_pixels"},
        {"explorer_context_menu", "app/explorer_context_menu"},
        {"deepl_api_key", "app/deepl_api_key"},
        {"deepl_use_pro", "app/deepl_use_pro"},
    };
    if (const auto it = spelled_out.find(key); it != spelled_out.end())
        return it->second;
    if (key.startsWith("inapp_"))
        return "inapp/" + key;
    // Has to stand before the pin section, or pin_clipboard_hotkey would end as
    // pin/clipboard_hotkey. Whatever follows the name is carried over, so a suffix _2 would give
    // clipboard/pin_hotkey_2.
    if (key.startsWith("pin_clipboard_hotkey"))
        return "clipboard/pin_hotkey" + key.mid(QString("pin_clipboard_hotkey").size());
    // The 10 is the length of clipboard_, so clipboard_history_limit gives
    // clipboard/history_limit.
    if (key.startsWith("clipboard_"))
        return app_clipboard_keys.contains(key) ? "app/" + key : "clipboard/" + key.mid(10);
    for (const char* section : {"pin", "speech", "upload"}) {
        const QString prefix = QString(section) + "_";
        if (key.startsWith(prefix))
            return QString(section) + "/" + key.mid(prefix.size());
    }
    // Longest provider names first, so that custom_llm_2 is not read as custom_llm.
    for (const char* provider : {"custom_llm_2", "custom_llm_3", "custom_llm", "amazon", "google", "azure", "baidu",
                                 "volcengine", "tencent", "youdao", "deepseek", "deepl"}) {
        const QString prefix = QString(provider) + "_";
        if (!key.startsWith(prefix))
            continue;
        QString field = key.mid(prefix.size());
        // Some provider keys carry translate_ after the name; its ten characters are dropped too,
        // so volcengine_translate_quota_limit is stored as
        // translation/providers/volcengine/quota_limit.
        if (field.startsWith("translate_"))
            field = field.mid(10);
        return "translation/providers/" + QString(provider) + "/" + field;
    }
    return "app/" + key;
}

// The type a read value must have, not merely convert to. Integers are 64-bit whatever their
// range, a list of integers is a list of variants, and kinds without a case of their own read as
// strings.
int expected_type(const KeyDefault& def)
{
    switch (def.type) {
    case KeyDefault::Type::boolean:
        return QMetaType::Bool;
    case KeyDefault::Type::integer:
        return QMetaType::LongLong;
    case KeyDefault::Type::real:
        return QMetaType::Double;
    case KeyDefault::Type::text_list:
        return QMetaType::QStringList;
    case KeyDefault::Type::integer_list:
        return QMetaType::QVariantList;
    default:
        return QMetaType::QString;
    }
}

QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Every key with a typed getter, from the same rows that declare the getters.
QSet<QString> keys_with_getters()
{
    QSet<QString> keys;
// Including the .def file turns every VELQA_KEY row into one insert(). #key makes the second
// argument into text and the dots swallow the rest of the row, so the other columns do not matter
// here.
#define VELQA_KEY(type, key, ...) keys.insert(QStringLiteral(#key));
#include "settings/setting_keys.def"
    return keys;
}

TEST(SettingKeys, TableHoldsEveryKeyAndPathOnceAndTheDerivedTablesAgree)
{
    const auto& table = ToolSettingsManager::key_table();
    ASSERT_EQ(table.size(), setting_key_rows().size());
    QSet<QString> keys, paths, machine;
    for (const SettingsKeyInfo& row : table) {
        SCOPED_TRACE(row.key.toStdString());
        // Both checks come before the inserts; the other way round every row would find itself and
        // fail.
        EXPECT_FALSE(keys.contains(row.key)) << "key twice";
        EXPECT_FALSE(paths.contains(row.storage_path)) << "path twice";
        keys.insert(row.key);
        paths.insert(row.storage_path);
        EXPECT_EQ(settings_key_paths().value(row.key), row.storage_path);
        EXPECT_EQ(settings_storage_path(row.key), row.storage_path);
        // row.kind is a plain int, so the type does not keep it within the enum. The check takes
        // ordinary as the lowest value and internal as the highest.
        EXPECT_GE(row.kind, static_cast<int>(KeyKind::ordinary));
        EXPECT_LE(row.kind, static_cast<int>(KeyKind::internal));
        if (row.kind == static_cast<int>(KeyKind::machine))
            machine.insert(row.storage_path);
    }
    // The loop shows that each row is in the derived map; the equal size shows that the map holds
    // nothing else.
    EXPECT_EQ(settings_key_paths().size(), keys.size());
    EXPECT_EQ(machine_bound_paths(), machine);
}

TEST(SettingKeys, EveryGetterReadsARowAndEveryRowHasAGetter)
{
    // Each loop below finds only one kind of gap: the first a row without a getter, the second a
    // getter whose key is not in the table.
    const QSet<QString> getters = keys_with_getters();
    QSet<QString> keys;
    for (const SettingsKeyInfo& row : ToolSettingsManager::key_table()) {
        keys.insert(row.key);
        EXPECT_TRUE(getters.contains(row.key)) << row.key.toStdString() << " has no typed getter";
    }
    for (const QString& getter : getters)
        EXPECT_TRUE(keys.contains(getter)) << getter.toStdString() << " reads no row of the key table";
}

TEST(SettingKeys, EveryPathFollowsTheRuleOfItsSection)
{
    for (const SettingsKeyInfo& row : ToolSettingsManager::key_table()) {
        SCOPED_TRACE(row.key.toStdString());
        EXPECT_EQ(row.storage_path, path_by_section_rules(row.key));
        // storage_path() also answers for keys without a row, by prefix. This shows that a row
        // takes precedence where the two differ, as for pin_clipboard_hotkey.
        EXPECT_EQ(ToolSettingsManager::storage_path(row.key), row.storage_path);
    }
}

TEST(SettingKeys, TheEightMachineBoundKeysAreTheOnlyMachinePaths)
{
    QStringList machine_keys;
    for (const SettingsKeyInfo& row : ToolSettingsManager::key_table())
        if (row.kind == 1)
            machine_keys << row.key;
    // Lists compare in order, so this also fixes the order of these rows in the table; the set of
    // paths below does not depend on it.
    EXPECT_EQ(machine_keys,
              (QStringList{"screenshot_save_path", "save_dialog_last_dir", "clipboard_db_path", "log_dir",
                           "autostart_enabled", "run_as_admin", "has_run_before", "welcome_wizard_done"}));
    EXPECT_EQ(
        ToolSettingsManager::machine_store_path_set(),
        (QSet<QString>{"app/screenshot_save_path", "app/save_dialog_last_dir", "clipboard/db_path", "app/log_dir",
                       "app/autostart_enabled", "app/run_as_admin", "app/has_run_before", "app/welcome_wizard_done"}));
}

TEST(SettingKeys, UnlistedKeysFallBackToThePinAndAppRules)
{
    const std::pair<const char*, const char*> cases[] = {
        {"pin_clipboard_hotkey", "clipboard/pin_hotkey"}, // the table wins over the "pin_" rule
        {"pin_future_option", "pin/future_option"},
        {"Pin_future_option", "app/Pin_future_option"}, // the prefix compares with case
        {"future_option", "app/future_option"},
        {"", "app/"},
    };
    for (const auto& [key, path] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ToolSettingsManager::storage_path(key), QString(path));
    }
}

// ini_path is built from sandbox and so must be declared after it. The store starts out empty,
// which is why a read gives the default until a test writes something.
class FreshStore : public ::testing::Test {
  protected:
    test::Sandbox sandbox;
    QString ini_path = sandbox.path() + "/settings.ini";
};

TEST_F(FreshStore, EveryKeyReadsBackItsDefaultWithItsKind)
{
    QSettings store(ini_path, QSettings::IniFormat);
    ToolSettingsManager manager(&store, nullptr);
    // One default per row of the key table and none besides: the table is the only source.
    QStringList table_keys;
    for (const SettingKeyRow& row : setting_key_rows())
        table_keys << qs(row.key);
    table_keys.sort();
    // defaults() gives its keys in sorted order, hence the sort above. Comparing whole lists finds
    // a missing key and an additional one alike.
    EXPECT_EQ(manager.defaults().keys(), table_keys);
    for (const SettingKeyRow& row : setting_key_rows()) {
        const QString key = qs(row.key);
        SCOPED_TRACE(key.toStdString());
        const QVariant value = manager.read_key(key);
        // QVariant compares numbers across types, so an integer 2 equals 2.0; the type id has to
        // be checked on its own.
        EXPECT_EQ(value.metaType().id(), expected_type(row.default_value));
        EXPECT_EQ(value, key_default_value(row));
        EXPECT_EQ(manager.key_default(key), value);
    }
}

TEST_F(FreshStore, DefaultsKeepTheirExactValueAndKind)
{
    QSettings store(ini_path, QSettings::IniFormat);
    ToolSettingsManager manager(&store, nullptr);
    const QVariantList fps_options{qint64{5}, qint64{10}, qint64{16}, qint64{24}};
    const QVariantList opacity_options{qint64{0}, qint64{20}, qint64{30}, qint64{40}, qint64{50}, qint64{60}};
    const std::pair<const char*, QVariant> cases[] = {
        {"screenshot_quality", QVariant(qint64{85})},
        {"video_record_bitrate", QVariant(qint64{4000000})},
        {"hotkey_defaults_version", QVariant(qint64{0})},
        {"ocr_upscale_factor", QVariant(2.0)},
        {"pin_click_through_opacity", QVariant(0.5)},
        {"save_filename_patterns", QVariant(QStringList{})},
        {"gif_fps_options", QVariant(fps_options)},
        {"clipboard_window_opacity_options", QVariant(opacity_options)},
        {"welcome_wizard_done", QVariant(QString())},
        {"volcengine_translate_quota_limit", QVariant(QString("1990000"))},
        {"tencent_translate_quota_limit", QVariant(QString("4990000"))},
        {"clipboard_multi_paste_separator", QVariant(QString("\n"))},
        {"mouse_clipboard_quick_edit", QVariant(QString("middle"))},
        {"clipboard_hotkey_3", QVariant(QString("win+v"))},
        {"custom_llm_temperature", QVariant(QString())},
        {"autostart_enabled", QVariant(true)},
        // A sandboxed run saves inside its sandbox, never into the user's pictures.
        {"screenshot_save_path", QVariant(QDir::toNativeSeparators(sandbox.path() + "/Pictures/velqa_photos"))},
        {"log_dir", QVariant(QDir::toNativeSeparators(default_log_dir()))},
    };
    for (const auto& [key, expected] : cases) {
        SCOPED_TRACE(key);
        const QVariant value = manager.read_key(key);
        EXPECT_EQ(value.metaType().id(), expected.metaType().id());
        EXPECT_EQ(value, expected);
    }
    // Comparing the whole list above would accept elements of another number type, so the type of
    // each element is checked as well.
    for (const QVariant& item : manager.read_key("gif_fps_options").toList())
        EXPECT_EQ(item.metaType().id(), QMetaType::LongLong);
}

TEST_F(FreshStore, HandEditedValuesFallBackToTheirDefaultAndStayInTheFile)
{
    // The lines go wrong in different ways. 30.9 is cut to 30, while abc, x and a number beyond 64
    // bits give the default. QSettings splits values at commas, so the text key hotkey has to be
    // joined to "ctrl+1, x" again, and a lone "one" has to become a list of one. The last two
    // lines lack the closing bracket and the equals sign, and clipboard_window_opacity still reads
    // as 20.
    const QByteArray text = "[app]\n"
                            "screenshot_quality=abc\n"
                            "shift_line_angle=30.9\n"
                            "smart_selection=banana\n"
                            "preload_ocr=false\n"
                            "gif_fps_options=a, b\n"
                            "ocr_upscale_factor=x\n"
                            "hotkey=ctrl+1, x\n"
                            "save_filename_patterns=one\n"
                            "future_key=kept\n"
                            "[speech]\n"
                            "voices=a, b\n"
                            "rate=\n"
                            "[pin]\n"
                            "zoom_step=9999999999999999999999\n"
                            "[clipboard]\n"
                            "history_limit=50\n"
                            "[broken\n"
                            "window_opacity";
    {
        // Written as raw bytes, since QSettings would not produce the broken lines. The end of the
        // block closes the file, and so flushes it, before the store opens it.
        QFile file(ini_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    {
        // This block ends before the file is compared, so anything the QSettings destructor might
        // still write is part of the comparison.
        QSettings store(ini_path, QSettings::IniFormat);
        ToolSettingsManager manager(&store, nullptr);
        const std::pair<const char*, QVariant> cases[] = {
            {"screenshot_quality", QVariant(qint64{85})},
            {"shift_line_angle", QVariant(qint64{30})},
            {"smart_selection", QVariant(true)},
            {"preload_ocr", QVariant(false)},
            {"gif_fps_options", QVariant(QVariantList{qint64{5}, qint64{10}, qint64{16}, qint64{24}})},
            {"ocr_upscale_factor", QVariant(2.0)},
            {"hotkey", QVariant(QString("ctrl+1, x"))},
            {"save_filename_patterns", QVariant(QStringList{"one"})},
            {"speech_voices", QVariant(QStringList{"a", "b"})},
            {"speech_rate", QVariant(qint64{0})},
            {"pin_zoom_step", QVariant(qint64{10})},
            {"clipboard_history_limit", QVariant(qint64{50})},
            {"clipboard_window_opacity", QVariant(qint64{20})},
        };
        for (const auto& [key, expected] : cases) {
            SCOPED_TRACE(key);
            const QVariant value = manager.read_key(key);
            EXPECT_EQ(value.metaType().id(), expected.metaType().id());
            EXPECT_EQ(value, expected);
        }
        // Covers the rows not listed above: a read that stored its default would leave the store
        // changed and get the file rewritten.
        for (const SettingsKeyInfo& row : ToolSettingsManager::key_table())
            manager.read_key(row.key);
    }
    QFile file(ini_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte by byte, because a rewrite by QSettings could drop the malformed lines or
    // change the order even if the readable values survived.
    EXPECT_EQ(file.readAll(), text);
}

TEST_F(FreshStore, MachineBoundKeysLiveInTheMachineStoreWhenThereIsOne)
{
    const QString machine_path = sandbox.path() + "/machine.ini";
    QSettings store(ini_path, QSettings::IniFormat);
    QSettings machine(machine_path, QSettings::IniFormat);
    store.setValue("app/autostart_enabled", false); // written by hand: never read
    store.sync();
    ToolSettingsManager manager(&store, &machine);

    // The main store says false and the machine store is still empty, so true can only be the
    // default: the main store does not serve as a fallback for a machine-bound key.
    EXPECT_EQ(manager.read_key("autostart_enabled"), QVariant(true));
    // Writers have to ask store_for_path() as well; a machine-bound value written straight to the
    // main store would not be read back.
    manager.store_for_path("app/autostart_enabled")->setValue("app/autostart_enabled", false);
    manager.store_for_path("app/hotkey")->setValue("app/hotkey", "ctrl+9");
    manager.sync();

    EXPECT_EQ(manager.read_key("autostart_enabled"), QVariant(false));
    // The machine file lists its one key and nothing else, so app/hotkey, written in the same
    // round, did not stray into it.
    EXPECT_EQ(QSettings(machine_path, QSettings::IniFormat).allKeys(), QStringList{"app/autostart_enabled"});
    QSettings main_file(ini_path, QSettings::IniFormat);
    EXPECT_EQ(main_file.value("app/autostart_enabled").toString(), "false");
    EXPECT_EQ(main_file.value("app/hotkey").toString(), "ctrl+9");
    for (const QString& path : ToolSettingsManager::machine_store_path_set())
        EXPECT_EQ(manager.store_for_path(path), &machine);
}

TEST_F(FreshStore, WithoutAMachineStoreTheMainStoreHoldsTheMachineBoundKeys)
{
    QSettings store(ini_path, QSettings::IniFormat);
    ToolSettingsManager manager(&store, nullptr);
    // Given no second store, machine_store() returns the main one rather than null, so a caller
    // can use the result without a check.
    EXPECT_EQ(manager.machine_store(), &store);
    for (const QString& path : ToolSettingsManager::machine_store_path_set())
        EXPECT_EQ(manager.store_for_path(path), &store);
    manager.store_for_path("app/has_run_before")->setValue("app/has_run_before", true);
    manager.sync();
    EXPECT_EQ(QSettings(ini_path, QSettings::IniFormat).value("app/has_run_before").toString(), "true");
}

} // namespace
} // namespace velqa
