// Every number of the key table read from a hand-edited settings file: a value outside the row's
// range, too large for its type, negative or no number at all reads as the part of the program
// that reads the key says (the nearer bound where it clamps, the default where it falls back or
// says nothing) through every road (typed getter, by name, read_key, value), a replaced value is
// logged once and the file keeps what the user wrote.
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

#include <algorithm>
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

// Each number setting as the part of the program that reads it has it: a value below its range,
// above it, a word and NaN, written by hand into the settings file. Where the reader clamps
// (the display lines, the selection frame, the scales, the qualities, the history limit, ...)
// the nearer bound; where it falls back or says nothing, the default; where a value that is no
// number counts as 0 (the display lines, the save dialog's quality, the history limit) that 0
// clamped.
TEST_F(HandEditedNumbers, EachKeyReadsAsItsReaderHasIt)
{
    struct Case {
        const char* key;
        const char* below;
        double below_read;
        const char* above;
        double above_read;
        double word_read; // "many" and "nan" alike
    };
    const Case cases[] = {
        {"hotkey_defaults_version", "-1", 0, "1001", 0, 0},
        {"screenshot_quality", "0", 1, "101", 100, 85},
        {"save_dialog_quality", "0", 1, "150", 100, 1},
        {"save_dialog_size_limit_kb", "9", 10, "100001", 100000, 200},
        {"screenshot_rounded_radius", "-1", 0, "101", 100, 16},
        {"screenshot_border_size", "0", 21, "51", 21, 21},
        {"shift_line_angle", "-1", 45, "91", 45, 45},
        {"gif_fps", "0", 10, "61", 10, 10},
        {"recording_delay", "-1", 0, "11", 0, 0},
        {"video_record_fps", "0", 30, "61", 30, 30},
        {"video_record_bitrate", "499999", 4000000, "50000001", 4000000, 4000000},
        {"ocr_upscale_factor", "0.5", 2.0, "8.5", 2.0, 2.0},
        {"clipboard_history_limit", "-5", 0, "4294967297", 2147483647, 0},
        {"clipboard_window_width", "99", 450, "16385", 450, 450},
        {"clipboard_window_height", "99", 750, "16385", 750, 750},
        {"clipboard_window_opacity", "-1", 20, "101", 20, 20},
        {"clipboard_font_size", "5", 17, "73", 17, 17},
        {"clipboard_line_height_padding", "-1", 8, "101", 8, 8},
        {"clipboard_display_lines", "0", 1, "9", 5, 1},
        {"ui_scale_percent", "-3", 80, "5000", 200, 100},
        {"dialog_scale_percent", "79", 80, "201", 200, 100},
        {"selection_border_width", "0", 1, "15", 10, 4},
        {"mask_color_r", "-1", 0, "256", 0, 0},
        {"mask_color_g", "-1", 0, "256", 0, 0},
        {"mask_color_b", "-1", 0, "256", 0, 0},
        {"speech_rate", "-11", 0, "11", 0, 0},
        {"speech_volume", "-1", 100, "101", 100, 100},
        {"log_retention_days", "-1", 7, "3651", 7, 7},
        {"magnifier_zoom", "0.5", 1.0, "33", 32.0, 4.0},
        {"magnifier_zoom_min", "0.5", 2.0, "33", 2.0, 2.0},
        {"magnifier_zoom_max", "0.5", 10.0, "33", 10.0, 10.0},
        {"pin_default_opacity", "0.05", 0.1, "1.5", 1.0, 1.0},
        {"pin_click_through_opacity", "0", 0.1, "2", 1.0, 0.5},
        {"pin_zoom_step", "0", 10, "101", 10, 10},
        {"pin_fine_zoom_step", "0", 1, "101", 1, 1},
        {"pin_opacity_step", "0", 5, "101", 5, 5},
        {"long_stitch_ignore_top_pixels", "-1", 0, "301", 300, 0},
    };
    std::vector<RangedRow> rows = ranged_rows();
    for (const RangedRow& row : rows) {
        const bool listed =
            std::any_of(std::begin(cases), std::end(cases), [&row](const Case& c) { return row.key == c.key; });
        ASSERT_TRUE(listed) << row.key.toStdString() << ": a number key needs its line here, read as its reader has it";
    }
    ASSERT_EQ(rows.size(), std::size(cases)) << "a line for a key the table no longer ranges";
    const auto row_of = [&rows](const char* key) {
        const auto it = std::find_if(rows.begin(), rows.end(), [key](const RangedRow& row) { return row.key == key; });
        EXPECT_NE(it, rows.end()) << key;
        return it == rows.end() ? RangedRow{} : *it;
    };
    const auto text_of = [&](std::function<const char*(const Case&)> pick) {
        return [&cases, pick](const RangedRow& row) {
            for (const Case& c : cases)
                if (row.key == c.key)
                    return QString::fromLatin1(pick(c));
            return QString();
        };
    };
    struct Column {
        const char* name;
        std::function<QString(const RangedRow&)> value_of;
        std::function<double(const Case&)> read;
    };
    const Column columns[] = {
        {"below", text_of([](const Case& c) { return c.below; }), [](const Case& c) { return c.below_read; }},
        {"above", text_of([](const Case& c) { return c.above; }), [](const Case& c) { return c.above_read; }},
        {"a word", [](const RangedRow&) { return QString("many"); }, [](const Case& c) { return c.word_read; }},
        {"NaN", [](const RangedRow&) { return QString("nan"); }, [](const Case& c) { return c.word_read; }},
    };
    for (const Column& column : columns) {
        SCOPED_TRACE(column.name);
        auto store = write_file(column.value_of);
        ToolSettingsManager manager(store.get(), nullptr);
        for (const Case& c : cases)
            expect_reads(manager, row_of(c.key), column.read(c));
    }
    flush_startup_notices();
}

// What a read of row makes of a stored value of one of the kinds below: the nearer bound where
// the row clamps, its default where it falls back; no number is the default, or 0 clamped.
enum class Side { below, above, none };
double expected_read(const RangedRow& row, Side side)
{
    switch (side) {
    case Side::below:
        return row.range.rule == RangeRule::fallback ? row.fallback.toDouble() : row.range.minimum;
    case Side::above:
        return row.range.rule == RangeRule::fallback ? row.fallback.toDouble() : row.range.maximum;
    case Side::none:
        break;
    }
    return row.range.rule == RangeRule::clamp_from_zero ? std::clamp(0.0, row.range.minimum, row.range.maximum)
                                                        : row.fallback.toDouble();
}

TEST_F(HandEditedNumbers, ANumberTooLargeForItsTypeNeverWraps)
{
    struct Case {
        const char* name;
        std::function<QString(const RangedRow&)> value_of;
        Side side;
    };
    const Case cases[] = {
        {"2^32 + 1 (wraps to 1 as a 32-bit int)", [](const RangedRow&) { return QString("4294967297"); }, Side::above},
        {"2^32 (wraps to 0)", [](const RangedRow&) { return QString("4294967296"); }, Side::above},
        {"2^31 (wraps negative)", [](const RangedRow&) { return QString("2147483648"); }, Side::above},
        {"2^63 (beyond 64 bits)", [](const RangedRow&) { return QString("9223372036854775808"); }, Side::above},
        {"2^63 - 1", [](const RangedRow&) { return QString("9223372036854775807"); }, Side::above},
        {"-2^31 - 1", [](const RangedRow&) { return QString("-2147483649"); }, Side::below},
        {"one below the minimum",
         [](const RangedRow& row) { return number_text(row.range.minimum - (row.integer ? 1 : 0.01), row.integer); },
         Side::below},
        {"one above the maximum",
         [](const RangedRow& row) { return number_text(row.range.maximum + (row.integer ? 1 : 0.01), row.integer); },
         Side::above},
        {"negative", [](const RangedRow& row) { return number_text(-row.range.maximum - 1, row.integer); },
         Side::below},
        {"empty", [](const RangedRow&) { return QString(); }, Side::none},
        {"a list", [](const RangedRow&) { return QString("1, 2"); }, Side::none},
        {"infinite", [](const RangedRow&) { return QString("inf"); }, Side::none},
        {"1e400", [](const RangedRow&) { return QString("1e400"); }, Side::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = write_file(c.value_of);
        ToolSettingsManager manager(store.get(), nullptr);
        for (const RangedRow& row : ranged_rows())
            expect_reads(manager, row, expected_read(row, c.side));
    }
    // A read never rewrites what the user wrote.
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

// Never a smaller limit than the user wrote, which would delete the items above it: a limit too
// large reads as the largest, one below 0 or no number as 0, no limit (as the setter stores
// anything below 1).
TEST_F(HandEditedNumbers, TheHistoryLimitNeverBecomesOneOrSmallerThanWritten)
{
    const std::pair<const char*, int> cases[] = {
        {"4294967297", 2147483647},
        {"4294967296", 2147483647},
        {"2147483648", 2147483647},
        {"abc", 0},
        {"-5", 0},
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
    EXPECT_EQ(arg("used"), "2147483647");
    EXPECT_EQ(arg("maximum"), "2147483647");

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
