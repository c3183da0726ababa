// Every number of the key table read from a hand-edited settings file: a value outside the row's
// range, too large for its type, negative or no number at all reads as the row's default through
// every road (typed getter, by name, read_key, value), is logged once and stays in the file.
#include "settings/setting_keys.h"
#include "settings/startup_notices.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace velqa {
namespace {

struct RangedRow {
    QString key;
    QString path;
    bool integer = true;
    KeyRange range;
    QVariant fallback;
};

std::vector<RangedRow> ranged_rows()
{
    std::vector<RangedRow> rows;
    const auto table = setting_key_rows();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::optional<KeyRange> range = key_range(static_cast<SettingKeyId>(i));
        if (!range)
            continue;
        const SettingKeyRow& row = table[i];
        rows.push_back({QString::fromUtf8(row.key.data(), qsizetype(row.key.size())),
                        QString::fromUtf8(row.storage_path.data(), qsizetype(row.storage_path.size())),
                        row.default_value.type == KeyDefault::Type::integer, *range, key_default_value(row)});
    }
    return rows;
}

QString number_text(double value, bool integer)
{
    return integer ? QString::number(qint64(value)) : QString::number(value, 'g', 17);
}

TEST(SettingRanges, EveryNumericRowHasARangeHoldingItsDefaultAndNoOtherRowHasOne)
{
    const auto table = setting_key_rows();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const SettingKeyRow& row = table[i];
        SCOPED_TRACE(std::string(row.key));
        const bool numeric =
            row.default_value.type == KeyDefault::Type::integer || row.default_value.type == KeyDefault::Type::real;
        const std::optional<KeyRange> range = key_range(static_cast<SettingKeyId>(i));
        ASSERT_EQ(range.has_value(), numeric);
        if (!range)
            continue;
        EXPECT_LT(range->minimum, range->maximum);
        const double def = key_default_value(row).toDouble();
        EXPECT_GE(def, range->minimum);
        EXPECT_LE(def, range->maximum);
        if (row.default_value.type == KeyDefault::Type::integer) {
            // The typed getters return int: a range beyond it would let a value wrap.
            EXPECT_GE(range->minimum, double(std::numeric_limits<int>::min()));
            EXPECT_LE(range->maximum, double(std::numeric_limits<int>::max()));
            EXPECT_EQ(range->minimum, std::trunc(range->minimum));
            EXPECT_EQ(range->maximum, std::trunc(range->maximum));
        }
    }
}

class HandEditedNumbers : public ::testing::Test {
  protected:
    test::Sandbox sandbox;
    QString ini_path = sandbox.path() + "/settings.ini";

    // Writes every ranged row's path with the text value_of gives it, as a person editing the
    // file would, and opens a manager over it.
    std::unique_ptr<QSettings> write_file(const std::function<QString(const RangedRow&)>& value_of)
    {
        {
            QSettings writer(ini_path, QSettings::IniFormat);
            writer.clear();
            for (const RangedRow& row : ranged_rows())
                writer.setValue(row.path, value_of(row));
        }
        return std::make_unique<QSettings>(ini_path, QSettings::IniFormat);
    }

    // Every road of reading the key gives expected (as a number).
    static void expect_reads(const ToolSettingsManager& manager, const RangedRow& row, const QVariant& expected)
    {
        SCOPED_TRACE(row.key.toStdString());
        const std::optional<QVariant> by_name = manager.value_by_key(row.key);
        ASSERT_TRUE(by_name.has_value());
        EXPECT_EQ(by_name->toDouble(), expected.toDouble()) << "typed getter";
        EXPECT_EQ(manager.read_key(row.key).toDouble(), expected.toDouble()) << "read_key";
        EXPECT_EQ(manager.value(row.key).toDouble(), expected.toDouble()) << "value";
    }
};

TEST_F(HandEditedNumbers, AValueOutsideItsRangeReadsAsTheDefault)
{
    struct Case {
        const char* name;
        std::function<QString(const RangedRow&)> value_of;
    };
    const Case cases[] = {
        {"2^32 + 1 (wraps to 1 as a 32-bit int)", [](const RangedRow&) { return QString("4294967297"); }},
        {"2^32 (wraps to 0)", [](const RangedRow&) { return QString("4294967296"); }},
        {"2^31 (wraps negative)", [](const RangedRow&) { return QString("2147483648"); }},
        {"2^63 (beyond 64 bits)", [](const RangedRow&) { return QString("9223372036854775808"); }},
        {"2^63 - 1", [](const RangedRow&) { return QString("9223372036854775807"); }},
        {"-2^31 - 1", [](const RangedRow&) { return QString("-2147483649"); }},
        {"one below the minimum",
         [](const RangedRow& row) { return number_text(row.range.minimum - (row.integer ? 1 : 0.01), row.integer); }},
        {"one above the maximum",
         [](const RangedRow& row) { return number_text(row.range.maximum + (row.integer ? 1 : 0.01), row.integer); }},
        {"negative", [](const RangedRow& row) { return number_text(-row.range.maximum - 1, row.integer); }},
        {"not a number", [](const RangedRow&) { return QString("abc"); }},
        {"empty", [](const RangedRow&) { return QString(); }},
        {"a list", [](const RangedRow&) { return QString("1, 2"); }},
        {"infinite", [](const RangedRow&) { return QString("inf"); }},
        {"nan", [](const RangedRow&) { return QString("nan"); }},
        {"1e400", [](const RangedRow&) { return QString("1e400"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = write_file(c.value_of);
        ToolSettingsManager manager(store.get(), nullptr);
        for (const RangedRow& row : ranged_rows())
            expect_reads(manager, row, row.fallback);
    }
    // Reading falls back; it never rewrites what the user wrote.
    QSettings after(ini_path, QSettings::IniFormat);
    EXPECT_EQ(after.value("clipboard/history_limit").toString(), "1e400");
}

TEST_F(HandEditedNumbers, TheBoundsThemselvesAreKept)
{
    for (const bool upper : {false, true}) {
        SCOPED_TRACE(upper ? "maximum" : "minimum");
        auto store = write_file([upper](const RangedRow& row) {
            return number_text(upper ? row.range.maximum : row.range.minimum, row.integer);
        });
        ToolSettingsManager manager(store.get(), nullptr);
        for (const RangedRow& row : ranged_rows())
            expect_reads(manager, row, upper ? row.range.maximum : row.range.minimum);
    }
}

TEST_F(HandEditedNumbers, TheHistoryLimitOfTheReportNeverBecomesOneOrOff)
{
    const std::pair<const char*, int> cases[] = {
        {"4294967297", 1000},
        {"4294967296", 1000},
        {"2147483648", 1000},
        {"abc", 1000},
        {"-5", 1000},
        {"20000", 20000},
        {" 250 ", 250},
        {"0", 0},
        // A larger history than the window's box offers, written by hand, is kept as it is: a
        // smaller limit would delete the items above it.
        {"2147483647", 2147483647},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        {
            QSettings writer(ini_path, QSettings::IniFormat);
            writer.setValue("clipboard/history_limit", QString(text));
        }
        QSettings store(ini_path, QSettings::IniFormat);
        ToolSettingsManager manager(&store, nullptr);
        EXPECT_EQ(manager.clipboard_history_limit(), expected);
    }
}

TEST_F(HandEditedNumbers, ABadValueIsLoggedOnceHoweverOftenItIsRead)
{
    flush_startup_notices(); // drops what an earlier case queued: no logger runs here
    {
        QSettings writer(ini_path, QSettings::IniFormat);
        writer.setValue("clipboard/history_limit", QString("4294967297"));
        writer.setValue("clipboard/window_opacity", QString("40"));
    }
    QSettings store(ini_path, QSettings::IniFormat);
    ToolSettingsManager manager(&store, nullptr);
    for (int i = 0; i < 5; ++i) {
        manager.clipboard_history_limit();
        manager.read_key("clipboard_history_limit");
        manager.clipboard_window_opacity();
    }
    ASSERT_EQ(startup_notices().size(), 1u);
    EXPECT_EQ(startup_notices()[0].level, 30);
    const LogMessage& message = startup_notices()[0].message;
    auto arg = [&message](const char* name) {
        for (const auto& [key, value] : message.args)
            if (key == name)
                return value.toString();
        return QString();
    };
    EXPECT_EQ(arg("key"), "clipboard/history_limit");
    EXPECT_EQ(arg("value"), "4294967297");
    EXPECT_EQ(arg("default"), "1000");

    // Another bad value of the same key is news again.
    store.setValue("clipboard/history_limit", QString("abc"));
    manager.clipboard_history_limit();
    EXPECT_EQ(startup_notices().size(), 2u);
    flush_startup_notices();
}

QJsonObject embedded_tool_tables()
{
    QFile file(":/settings/defaults.json");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(SettingRanges, EveryNumberOfAToolHasARangeHoldingItsDefault)
{
    const QJsonObject root = embedded_tool_tables();
    const QJsonObject types = root.value("tool_types").toObject();
    const QJsonObject ranges = root.value("tool_ranges").toObject();
    const QJsonObject tools = root.value("tools").toObject();
    for (auto tool = types.begin(); tool != types.end(); ++tool) {
        const QJsonObject properties = tool.value().toObject();
        for (auto property = properties.begin(); property != properties.end(); ++property) {
            SCOPED_TRACE((tool.key() + "/" + property.key()).toStdString());
            const bool numeric = property.value().toString() == "int" || property.value().toString() == "float";
            const QJsonArray bounds = ranges.value(tool.key()).toObject().value(property.key()).toArray();
            ASSERT_EQ(bounds.size(), numeric ? 2 : 0);
            if (!numeric)
                continue;
            const double def = tools.value(tool.key()).toObject().value(property.key()).toDouble();
            EXPECT_LE(bounds[0].toDouble(), def);
            EXPECT_LE(def, bounds[1].toDouble());
        }
    }
}

TEST_F(HandEditedNumbers, AToolNumberOutsideItsRangeReadsAsItsDefault)
{
    const std::pair<const char*, QVariant> cases[] = {
        {"4294967297", {}}, {"2147483648", {}}, {"9223372036854775808", {}}, {"-100", {}},
        {"abc", {}},        {"1e400", {}},      {"7", QVariant(7)},
    };
    for (const auto& [text, kept] : cases) {
        SCOPED_TRACE(text);
        {
            QSettings writer(ini_path, QSettings::IniFormat);
            writer.setValue("tools/pen/stroke_width", QString(text));
            writer.setValue("tools/pen/opacity", QString(text));
            writer.setValue("tools/watermark/angle", QString(text));
        }
        QSettings store(ini_path, QSettings::IniFormat);
        ToolSettingsManager manager(&store, nullptr);
        const QVariantMap pen = manager.tool_settings().value("pen").values;
        const QVariantMap watermark = manager.tool_settings().value("watermark").values;
        EXPECT_EQ(pen.value("stroke_width").toLongLong(), kept.isValid() ? kept.toLongLong() : 12);
        EXPECT_EQ(pen.value("opacity").toDouble(), 1.0) << "an opacity past 1 or none reads as the default";
        EXPECT_EQ(watermark.value("angle").toLongLong(), kept.isValid() ? kept.toLongLong() : -30);
    }
}

} // namespace
} // namespace velqa
