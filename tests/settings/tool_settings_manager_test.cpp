// The manager's construction: the embedded tool defaults, the saved tool values over them, and
// that building it writes nothing.
#include "settings/setting_keys.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velqa {
namespace {

// Builds the manager over an INI file in a sandbox of its own and checks what it makes of three
// inputs: the defaults, the values already saved and a switch of the store file. A test that needs
// saved values puts the file there first, then opens a QSettings on it and hands that to the
// manager, which reads it while being constructed. The helpers write and read raw bytes past
// QSettings, so a test can plant text QSettings would not produce and notice a rewrite of the
// file. The store is declared before the manager and so outlives it.
class ToolSettingsTest : public ::testing::Test {
  protected:
    // The file is closed when the local QFile is destroyed on return, so the bytes are on disk
    // before the caller opens the path. Opening with WriteOnly truncates, so a second call with
    // the same name replaces the content.
    QString write_file(const QString& name, const QByteArray& bytes)
    {
        const QString path = sandbox.path() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A file that cannot be opened gives the same empty array as an empty file, so a comparison
    // proves something only against text that is not empty.
    QByteArray read_file(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Must stay declared before ini_path, whose initializer calls sandbox.path(): members are
    // initialized in the order of declaration.
    test::Sandbox sandbox;
    QString ini_path = sandbox.path() + "/settings.ini";
};

// Parses the compiled-in resource without the manager, which gives the tests an expectation that
// does not depend on the code under test. Text that did not parse would give an empty object.
QJsonObject embedded_defaults()
{
    QFile file(":/settings/defaults.json");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Whole numbers are expected as 64-bit values, not int. A name not matched here, and so also the
// empty name of a property with no declared type, is expected as text.
int type_of(const QString& type_name)
{
    if (type_name == "int")
        return QMetaType::LongLong;
    if (type_name == "float")
        return QMetaType::Double;
    if (type_name == "bool")
        return QMetaType::Bool;
    return QMetaType::QString;
}

TEST_F(ToolSettingsTest, FreshStoreGivesEveryToolItsTypedDefaults)
{
    QSettings store(ini_path, QSettings::IniFormat);
    // The settings file does not exist yet, so whatever the records hold can only come from the
    // embedded defaults.
    ToolSettingsManager manager(&store, nullptr);

    // This is the order the defaults list, not an alphabetical one.
    EXPECT_EQ(manager.tool_order(), (QStringList{"pen", "highlighter", "mosaic", "spotlight", "watermark", "rect",
                                                 "ellipse", "arrow", "text", "number", "eraser"}));
    // The map of records returns its keys sorted, so a sorted copy of the order is needed to
    // compare them. Equality then shows that each ordered tool has a record and that there is no
    // record beyond the order.
    QStringList by_name = manager.tool_order();
    by_name.sort();
    EXPECT_EQ(manager.tool_settings().keys(), by_name);

    // Every property has the kind its declared type names, in the defaults and the values alike.
    const QJsonObject types = embedded_defaults().value("tool_types").toObject();
    for (const QString& tool : manager.tool_order()) {
        const ToolSettings& record = manager.tool_settings().value(tool);
        EXPECT_EQ(record.name, tool);
        EXPECT_EQ(record.values, record.defaults);
        EXPECT_EQ(manager.tool_defaults().value(tool).toMap(), record.defaults);
        const QJsonObject tool_types = types.value(tool).toObject();
        // Both key lists come sorted, so they can be compared directly. A default without a
        // declared type fails here, as does a type declared for a property that has no default.
        EXPECT_EQ(record.defaults.keys(), tool_types.keys());
        for (auto it = record.defaults.cbegin(); it != record.defaults.cend(); ++it) {
            SCOPED_TRACE((tool + "." + it.key()).toStdString());
            // The type id is compared because QVariant treats numbers of different types as equal:
            // an int 12 would pass for a qint64 12.
            EXPECT_EQ(it.value().metaType().id(), type_of(tool_types.value(it.key()).toString()));
        }
    }

    // Samples written out by hand, independent of the resource: changing one of these defaults
    // means changing it here as well.
    const std::tuple<const char*, const char*, QVariant> cases[] = {
        {"pen", "stroke_width", QVariant(qint64{12})},     {"pen", "color", QVariant(QString("#FF0000"))},
        {"spotlight", "opacity", QVariant(0.7)},           {"watermark", "angle", QVariant(qint64{-30})},
        {"watermark", "font_family", QVariant(QString())}, {"text", "background_enabled", QVariant(false)},
        {"text", "outline_width", QVariant(0.07)},         {"text", "shadow_color", QVariant(QString("#66000000"))},
        {"number", "label_size", QVariant(qint64{2})},     {"eraser", "stroke_width", QVariant(qint64{25})},
    };
    for (const auto& [tool, property, expected] : cases) {
        SCOPED_TRACE(std::string(tool) + "." + property);
        EXPECT_EQ(manager.tool_settings().value(tool).values.value(property), expected);
    }
}

TEST_F(ToolSettingsTest, SavedValuesLoadOverTheDefaultsAsTheDefaultsKind)
{
    // In an INI key the backslash stands for the group separator, so pen\color under [tools] is
    // read as tools/pen/color. The unquoted comma in the font name makes QSettings return a list,
    // which the manager has to join back into one text.
    write_file("settings.ini", "[tools]\n"
                               "pen\\color=#00FF00\n"
                               "pen\\stroke_width=5\n"
                               "pen\\opacity=0.5\n"
                               "pen\\unknown=kept\n"
                               "rect\\stroke_width=fat\n"
                               "rect\\corner_radius=2.9\n"
                               "arrow\\opacity=nan\n"
                               "text\\background_enabled=Yes\n"
                               "text\\outline_enabled=2\n"
                               "text\\font_family=Noto Sans, Bold\n");
    QSettings store(ini_path, QSettings::IniFormat);
    ToolSettingsManager manager(&store, nullptr);
    // Text that is no number leaves the default: "fat" gives 9 and "nan" gives 1.0. A fraction for
    // a whole number is cut, so 2.9 gives 2 and not 3. "Yes" counts as true in spite of its
    // capital, while 2 does not count as true.
    const std::tuple<const char*, const char*, QVariant> cases[] = {
        {"pen", "color", QVariant(QString("#00FF00"))},
        {"pen", "stroke_width", QVariant(qint64{5})},
        {"pen", "opacity", QVariant(0.5)},
        {"rect", "stroke_width", QVariant(qint64{9})},
        {"rect", "corner_radius", QVariant(qint64{2})},
        {"arrow", "opacity", QVariant(1.0)},
        {"text", "background_enabled", QVariant(true)},
        {"text", "outline_enabled", QVariant(false)},
        {"text", "font_family", QVariant(QString("Noto Sans, Bold"))},
    };
    for (const auto& [tool, property, expected] : cases) {
        SCOPED_TRACE(std::string(tool) + "." + property);
        const QVariant value = manager.tool_settings().value(tool).values.value(property);
        EXPECT_EQ(value.metaType().id(), expected.metaType().id());
        EXPECT_EQ(value, expected);
    }
    // The defaults decide which properties exist; a saved one they do not name is left out of the
    // record.
    EXPECT_FALSE(manager.tool_settings().value("pen").values.contains("unknown"));
}

TEST_F(ToolSettingsTest, ConstructionWritesNothingAndSavingWritesEveryProperty)
{
    // The text holds one saved property and a group the manager does not know, so both a filled-in
    // default and a dropped group would change the bytes.
    const QByteArray text = "[tools]\npen\\color=#00FF00\n\n[custom]\nleft=alone\n";
    write_file("settings.ini", text);
    {
        // The inner scope matters: QSettings writes pending changes when it is destroyed, so a
        // stray write would have reached the file before it is read back.
        QSettings store(ini_path, QSettings::IniFormat);
        ToolSettingsManager manager(&store, nullptr);
    }
    EXPECT_EQ(read_file(ini_path), text);

    QSettings store(ini_path, QSettings::IniFormat);
    ToolSettingsManager manager(&store, nullptr);
    // This is a copy; the edit below reaches the manager and the store only through
    // save_tool_settings.
    ToolSettings pen = manager.tool_settings().value("pen");
    pen.values["stroke_width"] = qint64{7};
    manager.save_tool_settings(pen);
    store.sync();

    QSettings saved(ini_path, QSettings::IniFormat);
    saved.beginGroup("tools/pen");
    // One property was changed and one was in the file, yet all four are written: saving stores
    // the whole record, defaults included.
    EXPECT_EQ(saved.childKeys(), (QStringList{"color", "line_style", "opacity", "stroke_width"}));
    EXPECT_EQ(saved.value("stroke_width").toString(), "7");
    EXPECT_EQ(saved.value("line_style").toString(), "solid");
    saved.endGroup();
    EXPECT_EQ(saved.value("custom/left").toString(), "alone");
}

// The file is built from mismatches: numbers whose form differs from the declared type, a property
// with no type, a tool missing from the order and order entries that match no tool.
TEST_F(ToolSettingsTest, DefaultsFileTypesEachPropertyByItsDeclaredType)
{
    const QString path = write_file("defaults.json", R"({
        "tools": {
            "zeta": {"a": 2.7, "b": -2.7, "c": 12, "d": "x", "e": true, "f": 3, "g": "7"},
            "alpha": {"w": 1}
        },
        "tool_order": ["zeta", "ghost", 5],
        "tool_types": {"zeta": {"a": "int", "b": "int", "c": "float", "d": "str", "e": "bool", "g": "int"}}
    })");
    QSettings store(ini_path, QSettings::IniFormat);
    ToolSettingsManager manager(&store, nullptr, nullptr, path);

    // The order is taken over as listed, without checking it against the tools: "ghost" stays
    // though it has no record, and the number 5 becomes an empty name. Code that walks the order
    // must expect names without a record.
    EXPECT_EQ(manager.tool_order(), (QStringList{"zeta", "ghost", ""}));
    // Records come from "tools" alone, so "alpha" gets one although the order leaves it out.
    EXPECT_EQ(manager.tool_settings().keys(), (QStringList{"alpha", "zeta"}));
    EXPECT_FALSE(manager.tool_settings().contains("ghost"));
    const QVariantMap zeta = manager.tool_settings().value("zeta").defaults;
    EXPECT_EQ(zeta.value("a"), QVariant(qint64{2}));
    // Conversion cuts toward zero: -2.7 gives -2, where rounding or flooring would give -3.
    EXPECT_EQ(zeta.value("b"), QVariant(qint64{-2}));
    // JSON does not tell 12 from 12.0, so only the declared "float" makes this a double.
    EXPECT_EQ(zeta.value("c").metaType().id(), QMetaType::Double);
    EXPECT_EQ(zeta.value("c"), QVariant(12.0));
    EXPECT_EQ(zeta.value("d"), QVariant(QString("x")));
    EXPECT_EQ(zeta.value("e"), QVariant(true));
    EXPECT_EQ(zeta.value("f"), QJsonValue(3).toVariant()); // untyped: the JSON value's own variant
    EXPECT_EQ(zeta.value("g"), QVariant(qint64{0}));       // "int" over text: no number
}

TEST_F(ToolSettingsTest, EmptyOrBrokenDefaultsFileStillGivesEveryKeyDefault)
{
    // The second text is JSON cut off in the middle. Both cases must construct without throwing
    // and leave the tool tables empty.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("{\"tools\": ")}) {
        SCOPED_TRACE(bytes.toStdString());
        const QString path = write_file("defaults.json", bytes);
        QSettings store(ini_path, QSettings::IniFormat);
        ToolSettingsManager manager(&store, nullptr, nullptr, path);
        // The key defaults come from the key table alone, whatever the tool defaults file holds.
        EXPECT_EQ(manager.defaults().size(), static_cast<qsizetype>(setting_key_rows().size()));
        EXPECT_TRUE(manager.tool_order().isEmpty());
        EXPECT_TRUE(manager.tool_settings().isEmpty());
        EXPECT_TRUE(manager.tool_defaults().isEmpty());
    }
}

TEST_F(ToolSettingsTest, MissingDefaultsFileFailsConstruction)
{
    QSettings store(ini_path, QSettings::IniFormat);
    // Only a file that cannot be found is an error; compare the empty file above, which is
    // accepted.
    EXPECT_THROW(ToolSettingsManager(&store, nullptr, nullptr, sandbox.path() + "/absent.json"), std::runtime_error);
}

TEST_F(ToolSettingsTest, SwitchingTheStoreFileKeepsTheOldStoreAlive)
{
    QSettings store(ini_path, QSettings::IniFormat);
    ToolSettingsManager manager(&store, nullptr);
    // Written through the caller's own store and not synced here, so the switch has to flush it
    // before it moves to the other file.
    store.setValue("app/hotkey", "ctrl+7");
    const QString other = sandbox.path() + "/other/settings.ini";
    manager.switch_store_file(other);

    EXPECT_EQ(manager.store()->fileName(), other);
    // After a switch, machine keys and ordinary keys share the one new store.
    EXPECT_EQ(manager.machine_store(), manager.store());
    EXPECT_EQ(QSettings(ini_path, QSettings::IniFormat).value("app/hotkey").toString(), "ctrl+7"); // synced first
    EXPECT_EQ(store.value("app/hotkey").toString(), "ctrl+7"); // the caller's store is not deleted
    // Switching back must read the file again and find the value saved before the first switch.
    manager.switch_store_file(ini_path);
    EXPECT_EQ(manager.read_key("hotkey"), QVariant(QString("ctrl+7")));
}

} // namespace
} // namespace velqa
