// Settings files as users bring them: JSON of earlier versions with and without a byte-order
// mark, refused versions and forms, a settings.ini of another computer with its folders and its
// sealed secrets, and the temporary store that keeps this computer's.
#include "settings_dialog/transfer/imported_store.h"
#include "settings_dialog/transfer/imported_values.h"
#include "settings_dialog/transfer/settings_file_reader.h"

#include "platform/fake/fake_integration.h"
#include "settings/setting_keys.h"
#include "settings/tool_settings_manager.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "tests/support/print_qstring.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <limits>

namespace velqa::test {
namespace {

using settings_transfer::SettingsFileError;

// GoogleTest builds a new fixture object for each test, so every test starts with its own empty
// temporary directory, which is removed with its contents when the test ends.
class SettingsTransfer : public ::testing::Test {
  protected:
    // Truncating lets a table of cases write the same name again and again. The QFile closes when
    // the function returns, which flushes it, so the returned path names a complete file. The open
    // is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    QString json(const QByteArray& body) { return write(QStringLiteral("settings.json"), body); }
    // The reader's message, empty when the file was read.
    std::string error_of(const QString& path)
    {
        // Only SettingsFileError counts as a refusal. An exception of another type leaves this
        // helper and fails the test instead of passing for a message.
        try {
            settings_transfer::read_settings_file(path);
        } catch (const SettingsFileError& error) {
            return error.what();
        }
        return {};
    }

    platform::FakeIntegration platform;
    QTemporaryDir dir;
};

TEST_F(SettingsTransfer, JsonWithByteOrderMarkAndBlankLinesIsReadAsJson)
{
    // The first three bytes are the UTF-8 byte-order mark. A hex escape swallows every hex digit
    // that follows it, so the text after \xBF must not begin with one; the backslash of \n ends it
    // here.
    const QString path = json("\xEF\xBB\xBF\n\n  {\"format\": \"velqa-settings\", \"version\": 1, \"settings\": "
                              "{\"clipboard/history_limit\": 300, \"app/log_level\": \"DEBUG\", "
                              "\"app/ocr_languages\": [\"a\", \"b\"], \"pin/auto_border\": false}}\n");
    const QVariantMap map = settings_transfer::read_settings_file(path);
    EXPECT_EQ(map.value("clipboard/history_limit").toInt(), 300);
    EXPECT_TRUE(map.value("clipboard/history_limit").canConvert<double>());
    EXPECT_EQ(map.value("app/log_level"), QVariant(QString("DEBUG")));
    EXPECT_EQ(map.value("app/ocr_languages").toList(), (QVariantList{QString("a"), QString("b")}));
    // The stored type is checked, not toBool(): the text "false" would convert to false as well
    // and hide a value read as a string.
    EXPECT_EQ(map.value("pin/auto_border").typeId(), QMetaType::Bool);
}

TEST_F(SettingsTransfer, JsonVersionsAndFormsAreCheckedBeforeAnyValue)
{
    struct Case {
        const char* body;
        std::string error; // empty: accepted
    };
    // Versions 0 and 1 pass and 2 is refused. The message repeats the found version as JSON, so
    // the text "1" shows its quotes and an absent version shows as null. A correct version does
    // not help a file whose format name is wrong or missing, or whose settings are a list rather
    // than an object.
    const Case cases[] = {
        {R"({"format":"velqa-settings","version":1,"settings":{}})", ""},
        {R"({"format":"velqa-settings","version":0,"settings":{}})", ""},
        {R"({"format":"velqa-settings","version":1.5,"settings":{}})", "unsupported format version: [1.5]"},
        {R"({"format":"velqa-settings","version":"1","settings":{}})", "unsupported format version: [\"1\"]"},
        {R"({"format":"velqa-settings","settings":{}})", "unsupported format version: [null]"},
        {R"({"format":"velqa-settings","version":2,"settings":{}})", "unsupported format version: [2]"},
        {R"({"format":"other","version":1,"settings":{}})", "not a Velqa settings file"},
        {R"({"format":"velqa-settings","version":1,"settings":[]})", "not a Velqa settings file"},
        {R"({"version":1,"settings":{}})", "not a Velqa settings file"},
        {R"({"format":"velqa-settings",)", "illegal value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string error = error_of(json(c.body));
        // The expected text "illegal value" is only a marker in the table: for that truncated body
        // any message will do, so the JSON parser's wording is not pinned. The other refusals are
        // compared word for word.
        if (c.error.empty())
            EXPECT_EQ(error, "");
        else if (c.error == "illegal value")
            EXPECT_FALSE(error.empty());
        else
            EXPECT_EQ(error, c.error);
    }
}

TEST_F(SettingsTransfer, JsonTakesAnyNameButMachineBoundPathsAndUnusableValues)
{
    // Seven entries go in and two come out. The autostart switch and the log folder hold usable
    // values and are dropped for their paths; the empty name, the null and the object are dropped
    // as unusable.
    const QVariantMap map = settings_transfer::read_json_settings(
        R"({"format":"velqa-settings","version":1,"settings":{
            "app/autostart_enabled": true, "app/log_dir": "/elsewhere", "app/last_run_version": "1.0",
            "made/up": "x", "": 1, "app/log_level": null, "app/hotkey": {"a": 1}}})");
    // QMap keeps its keys sorted, so the expected list must be in that order too. An unknown name
    // such as made/up passes this stage; keep_known_values leaves it alone as well.
    EXPECT_EQ(map.keys(), (QStringList{"app/last_run_version", "made/up"}));
}

TEST_F(SettingsTransfer, IniFormReadsOrdinarySettingsOnly)
{
    // Five entries go in and two are kept. The last run version and the unknown made/up are left
    // out here, although the JSON form lets both through.
    const QString path = write(QStringLiteral("settings.ini"),
                               "[app]\nlog_level=DEBUG\nlog_dir=/other/computer/logs\nlast_run_version=1.0\n"
                               "[clipboard]\nhistory_limit=300\n[made]\nup=1\n");
    const QVariantMap map = settings_transfer::read_settings_file(path);
    EXPECT_EQ(map.keys(), (QStringList{"app/log_level", "clipboard/history_limit"}));
    EXPECT_EQ(map.value("clipboard/history_limit").toInt(), 300);
}

TEST_F(SettingsTransfer, FilesWithoutAnyOrdinarySettingAreRefused)
{
    // An INI file has no format name to check, so what decides is whether an ordinary setting is
    // left after filtering. State entries alone, unknown names alone and an empty file all come to
    // the same refusal.
    EXPECT_EQ(error_of(write("state.ini", "[app]\nlast_run_version=1.0\nhas_run_before=true\n")),
              "not a Velqa settings file");
    EXPECT_EQ(error_of(write("other.ini", "[made]\nup=1\n")), "not a Velqa settings file");
    EXPECT_EQ(error_of(write("empty.ini", "")), "not a Velqa settings file");
    // A missing file must give some message, but its wording is left open.
    EXPECT_FALSE(error_of(dir.filePath("missing.ini")).empty());
}

// What a file picker lets a user choose besides a settings file: each is refused as a damaged file
// without waiting for a writer, without reading a device dry and without reading a huge file.
TEST_F(SettingsTransfer, PipesDevicesAndHugeFilesAreRefusedWithoutBeingRead)
{
    const QString fifo = dir.filePath(QStringLiteral("pipe.ini"));
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A file far beyond any settings file, sparse, so the fixture costs no disk.
    const QString huge = write(QStringLiteral("huge.json"), "{");
    // 600 << 20 is 629145600 bytes, of which only the opening brace was ever written.
    ASSERT_TRUE(QFile::resize(huge, qint64(600) << 20));
    const QString linked = dir.filePath(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(fifo, linked));
    // The link shows that the kind of file is judged by what the link leads to. /dev/zero never
    // comes to an end, so reading it to the end would not return.
    for (const QString& path : {fifo, linked, QStringLiteral("/dev/zero"), huge}) {
        SCOPED_TRACE(path.toStdString());
        // std::launch::async forces a thread of its own; a deferred task would start only in get()
        // and could never time out. The path is captured by value, so the task does not depend on
        // the loop variable.
        auto read = std::async(std::launch::async, [this, path] { return error_of(path); });
        if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Let the blocked reader go before failing, so the test can end.
            QFile writer(fifo);
            // Opening the write end completes a reader's pending open, and closing it gives that
            // reader the end of the file. The thread has to finish before FAIL leaves the test,
            // because the destructor of a future from std::async waits for its task.
            ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
            writer.close();
            read.wait();
            FAIL() << "the reader waited on the file";
        }
        EXPECT_FALSE(read.get().empty());
    }
}

TEST_F(SettingsTransfer, LinkToASettingsFileIsRead)
{
    const QString path = write(QStringLiteral("settings.ini"), "[clipboard]\nhistory_limit=300\n");
    const QString linked = dir.filePath(QStringLiteral("linked.ini"));
    ASSERT_TRUE(QFile::link(path, linked));
    // Being a link is no reason for refusal: a link to a regular file is followed and read like
    // the file itself.
    EXPECT_EQ(settings_transfer::read_settings_file(linked).value("clipboard/history_limit").toInt(), 300);
}

// A plain TEST without the fixture is enough, since keep_known_values works on a map and a list of
// choices and touches no file.
TEST(ImportedValues, NumbersAreClampedAndUnknownNamesGiveWayToTheDefault)
{
    const QString limit = QStringLiteral("clipboard/history_limit");
    const QString theme = QStringLiteral("clipboard/theme");
    const QString zoom = QStringLiteral("app/magnifier_zoom");
    struct Case {
        QString path;
        QVariant value;
        QVariant kept; // invalid: taken out
    };
    // qint64(1) << 40 is 1099511627776, so the number and the text in the first two rows are the
    // same value, and both end at 2147483647. Out-of-range values have two outcomes: display_lines
    // 9 is pulled down to 5, while gif/fps 999 is taken out so that the default applies. For the
    // zoom, 1e9 is clamped to 32 but "inf" is taken out.
    const Case cases[] = {
        // Into the limit's own range, which its reads accept: the largest limit, which deletes no
        // item a smaller one would.
        {limit, QVariant(qint64(1) << 40), 2147483647},
        {limit, QStringLiteral("1099511627776"), 2147483647},
        {limit, -1e30, 0},
        {limit, 300.4, 300},
        // No number counts as 0, no limit, as the limit's reads have it.
        {limit, QStringLiteral("many"), 0},
        {limit, QVariantList{1}, 0},
        // The display lines and the selection frame clamp; the frame rate falls back.
        {QStringLiteral("clipboard/display_lines"), 9, 5},
        {QStringLiteral("app/selection_border_width"), 15, 10},
        {QStringLiteral("gif/fps"), 999, QVariant()},
        {QStringLiteral("gif/fps"), 24, 24},
        {theme, QStringLiteral("99"), QVariant()},
        {theme, 99, QVariant()},
        {theme, QStringLiteral("dark"), QStringLiteral("dark")},
        {zoom, QStringLiteral("inf"), QVariant()},
        {zoom, 2.5, 2.5},
        {zoom, 1e9, 32.0},
        {QStringLiteral("made/up"), QStringLiteral("99"), QStringLiteral("99")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.path + QLatin1Char('=') + c.value.toString()).toStdString());
        QVariantMap imported{{c.path, c.value}};
        // Only the theme has a list of choices, so 99 is taken out there as text and as a number,
        // while made/up keeps the very same "99".
        settings_transfer::keep_known_values(imported, {{theme, {QStringLiteral("light"), QStringLiteral("dark")}}});
        EXPECT_EQ(imported.value(c.path), c.kept);
        // value() returns an invalid QVariant for an absent path, so an entry left in the map with
        // an invalid value would pass the line above. Checking contains() tells the two apart.
        EXPECT_EQ(imported.contains(c.path), c.kept.isValid());
    }
}

// An import saves what the program would read from the same file: for every number setting and
// every kind of bad value, the value kept (or the default where it is taken out) is the read.
TEST_F(SettingsTransfer, AnImportedNumberIsWhatTheSameFileReadsAs)
{
    // -2147483649 is one below the smallest 32-bit integer, and 4294967297 is 2^32 + 1, which
    // would turn into a harmless-looking 1 if it were cut to 32 bits. A NaN equals nothing, not
    // even itself, so one coming out of either side fails the comparison below.
    const QVariant bad_values[] = {QStringLiteral("-2147483649"), QStringLiteral("-1"),   QStringLiteral("0.05"),
                                   QStringLiteral("4294967297"),  QStringLiteral("many"), QStringLiteral("nan")};
    for (const QVariant& bad : bad_values) {
        SCOPED_TRACE(bad.toString().toStdString());
        QVariantMap imported;
        {
            // The inner scope destroys the writer, and QSettings saves its pending changes then,
            // before the reader opens the file. clear() removes what the previous bad value left
            // under the same name.
            QSettings writer(dir.filePath(QStringLiteral("read.ini")), QSettings::IniFormat);
            writer.clear();
            for (const SettingKeyRow& row : setting_key_rows()) {
                const QString path = QString::fromUtf8(row.storage_path.data(), qsizetype(row.storage_path.size()));
                if (row.default_value.type == KeyDefault::Type::integer ||
                    row.default_value.type == KeyDefault::Type::real) {
                    writer.setValue(path, bad);
                    imported.insert(path, bad);
                }
            }
        }
        settings_transfer::keep_known_values(imported, {});
        QSettings reader_store(dir.filePath(QStringLiteral("read.ini")), QSettings::IniFormat);
        ToolSettingsManager reader(&reader_store, nullptr);
        for (const SettingsKeyInfo& row : ToolSettingsManager::key_table()) {
            const std::optional<SettingKeyId> id = setting_key_id(row.key);
            // The key table also holds keys without an id or a range. Those are skipped, so a
            // numeric setting without a range is imported above but not compared.
            if (!id || !key_range(*id))
                continue;
            SCOPED_TRACE(row.key.toStdString());
            const double saved = imported.contains(row.storage_path) ? imported.value(row.storage_path).toDouble()
                                                                     : reader.key_default(row.key).toDouble();
            EXPECT_EQ(saved, reader.read_key(row.key).toDouble());
        }
    }
}

TEST_F(SettingsTransfer, PathListsFollowTheKeyTable)
{
    const QStringList machine = settings_transfer::paths_of_kind(1);
    // Order is checked on the list itself, because the comparison of sets below ignores both order
    // and duplicates.
    EXPECT_TRUE(std::is_sorted(machine.begin(), machine.end()));
    const QSet<QString> expected = ToolSettingsManager::machine_store_path_set();
    EXPECT_EQ(QSet<QString>(machine.begin(), machine.end()), expected);
    // The two kinds must not overlap: a path in both would be treated as an ordinary setting and
    // as one bound to the machine.
    for (const QString& path : settings_transfer::paths_of_kind(0))
        EXPECT_FALSE(expected.contains(path)) << path.toStdString();
}

// A settings.ini of another computer: its own folders, and secrets sealed with a key this
// computer does not have (the fake's seal with another prefix), beside one left in plain text.
class ImportFromAnotherComputer : public SettingsTransfer {
  protected:
    ImportFromAnotherComputer()
    {
        local_store = std::make_unique<QSettings>(dir.filePath("local.ini"), QSettings::IniFormat);
        local = std::make_unique<ToolSettingsManager>(local_store.get(), nullptr);
        local->set_log_dir(QStringLiteral("/this/computer/logs"));
        local->set_value(QStringLiteral("deepl_api_key"), QStringLiteral("this-computer-key"));
        local->set_value(QStringLiteral("youdao_translate_app_secret"), QStringLiteral("this-youdao"));
        // store_value takes the storage path, whereas set_value above takes the key's own name.
        local->store_value(ToolSettingsManager::storage_path("upload_targets"), QStringLiteral("[{\"id\":\"mine\"}]"));
    }
    // As a settings file holds it: text.
    static QString sealed_elsewhere(const QByteArray& plain)
    {
        // Base64 keeps the sealed bytes plain ASCII, so they survive as INI text. For "[]" the
        // bytes are "other:[]" and the result is velqa-protected:v1:b3RoZXI6W10=.
        return QStringLiteral("velqa-protected:v1:") + QString::fromLatin1(QByteArray("other:" + plain).toBase64());
    }
    QVariantMap read_foreign()
    {
        QSettings foreign(dir.filePath("foreign.ini"), QSettings::IniFormat);
        foreign.setValue("app/log_dir", "/other/computer/logs");
        foreign.setValue("clipboard/history_limit", 300);
        foreign.setValue(ToolSettingsManager::storage_path("deepl_api_key"), sealed_elsewhere("their-key"));
        foreign.setValue(ToolSettingsManager::storage_path("upload_targets"), sealed_elsewhere("[]"));
        foreign.setValue(ToolSettingsManager::storage_path("google_translate_api_key"), "plain-google");
        // The QSettings is still alive here and may hold its changes in memory; without sync() the
        // reader could find no file under that name.
        foreign.sync();
        return settings_transfer::read_settings_file(foreign.fileName());
    }

    // The manager holds a plain pointer to this store, so the store is declared first and
    // destroyed last. Both are gone before the base fixture removes the directory.
    std::unique_ptr<QSettings> local_store;
    std::unique_ptr<ToolSettingsManager> local;
};

TEST_F(ImportFromAnotherComputer, SealedSecretsAreLeftOutAndPlainOnesKept)
{
    QVariantMap map = read_foreign();
    // The map is changed in place and the removed paths are returned. They are compared as sets,
    // so their order is left open.
    const QStringList dropped = settings_transfer::drop_unsealable_credentials(map);
    EXPECT_EQ(QSet<QString>(dropped.begin(), dropped.end()),
              (QSet<QString>{ToolSettingsManager::storage_path("deepl_api_key"),
                             ToolSettingsManager::storage_path("upload_targets")}));
    EXPECT_FALSE(map.contains(ToolSettingsManager::storage_path("upload_targets")));
    EXPECT_EQ(map.value(ToolSettingsManager::storage_path("google_translate_api_key")), QVariant("plain-google"));
}

TEST_F(ImportFromAnotherComputer, TemporaryStoreKeepsThisComputersFoldersAndSecrets)
{
    QVariantMap map = read_foreign();
    // With the sealed entries gone, the map has no DeepL key, and the store must fill that gap
    // from the local manager.
    settings_transfer::drop_unsealable_credentials(map);
    settings_transfer::ImportedStore record;
    settings_transfer::build_import_store(record, local.get(), map, dir.filePath("import.ini"));
    // Writes the store out, because the end of the test reads import.ini directly from disk.
    record.store->sync();
    ToolSettingsManager& shown = *record.manager;
    EXPECT_EQ(shown.log_dir(), "/this/computer/logs");
    EXPECT_EQ(shown.deepl_api_key(), "this-computer-key");
    // The foreign file never mentioned this secret, yet the local one is carried over. An ordinary
    // setting that is absent, such as the log level below, gets its default instead.
    EXPECT_EQ(shown.youdao_translate_app_secret(), "this-youdao");
    EXPECT_EQ(shown.google_translate_api_key(), "plain-google");
    EXPECT_EQ(shown.value("clipboard_history_limit").toInt(), 300);
    // Not in the file: the default, not this computer's value.
    EXPECT_EQ(shown.log_level(), shown.defaults().value("log_level").toString());
    // The secret stays sealed in the temporary file.
    QFile file(dir.filePath("import.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("this-computer-key"));
}

TEST_F(ImportFromAnotherComputer, FillingTheRecordAgainReplacesItsStore)
{
    settings_transfer::ImportedStore record;
    settings_transfer::build_import_store(record, local.get(), {{"clipboard/history_limit", 300}},
                                          dir.filePath("first.ini"));
    // The same path is used on purpose: were the first file's contents kept, the limit would still
    // read 300 instead of the default.
    settings_transfer::build_import_store(record, local.get(), {{"app/log_level", "ERROR"}}, dir.filePath("first.ini"));
    EXPECT_EQ(record.manager->value("clipboard_history_limit"), local->defaults().value("clipboard_history_limit"));
    EXPECT_EQ(record.manager->log_level(), "ERROR");
}

} // namespace
} // namespace velqa::test
