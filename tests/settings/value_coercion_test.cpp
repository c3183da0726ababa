// Conversion of stored values to the kind of their default.
#include "settings/value_coercion.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Runs tables of stored value, default and expected result through the two coercion functions,
// which one shared checker takes as a function pointer. The tool table concentrates on number
// parsing, truncation and switch words, the setting table on lists, missing values and the fall
// back to the default. The type of a result counts as much as its value, so expected numbers are
// spelled with the exact type wanted, such as qint64{5} rather than 5.
struct Case {
    const char* name;
    QVariant stored;
    QVariant default_value;
    QVariant expected;
};

void check(const Case& c, QVariant (*coerce)(const QVariant&, const QVariant&))
{
    SCOPED_TRACE(c.name);
    const QVariant value = coerce(c.stored, c.default_value);
    // QVariant compares numbers across types, so a double 5.0 would equal a qint64 5; only the
    // type ids tell a missed conversion.
    EXPECT_EQ(value.metaType().id(), c.expected.metaType().id());
    EXPECT_EQ(value, c.expected);
}

TEST(CoerceToolValue, ConvertsToTheDefaultsKind)
{
    const QVariant int_default(qint64{12});
    // A fallback shows as 12, which no converted row yields. The "2" row expects false against a
    // default of true, so its result cannot come from falling back.
    const Case cases[] = {
        {"text number", QString("5"), int_default, qint64{5}},
        {"truncated toward zero", QString("-2.9"), int_default, qint64{-2}},
        {"a real", 7.8, int_default, qint64{7}},
        {"no number", QString("fat"), int_default, qint64{12}},
        {"not finite", QString("inf"), int_default, qint64{12}},
        {"beyond 64 bits", QString("1e30"), int_default, qint64{12}},
        {"largest whole number stays exact", QString("9223372036854775807"), int_default,
         qint64{9223372036854775807LL}},
        {"real from text", QString("0.25"), QVariant(1.0), 0.25},
        {"real from nothing useful", QString("nan"), QVariant(1.0), 1.0},
        {"switch words", QString(" On "), QVariant(false), true},
        {"switch yes", QString("YES"), QVariant(false), true},
        {"switch one", QString("1"), QVariant(false), true},
        {"switch other number", QString("2"), QVariant(true), false},
        {"switch real bool", QVariant(true), QVariant(false), true},
        {"text from number", qint64{3}, QVariant(QString("#000000")), QString("3")},
        {"text read back as a list", QStringList{"a", "b"}, QVariant(QString()), QString("a, b")},
    };
    for (const Case& c : cases)
        check(c, &coerce_tool_value);
}

TEST(CoerceSettingValue, FallsBackToTheDefaultWhenTheValueDoesNotConvert)
{
    const QVariantList int_list{qint64{5}, qint64{10}};
    // Empty text gives a list with no entries, not the default {"x"}. One bad element rejects the
    // whole list: "1", "x" gives {5, 10} back, not {1}.
    const Case cases[] = {
        {"switch false", QString("false"), QVariant(true), false},
        {"switch zero", QString("0"), QVariant(true), false},
        {"switch junk", QString("banana"), QVariant(false), false},
        {"switch junk keeps true default", QString("banana"), QVariant(true), true},
        {"integer", QString("90"), QVariant(qint64{85}), qint64{90}},
        {"integer junk", QString("abc"), QVariant(qint64{85}), qint64{85}},
        {"real", QString("3.5"), QVariant(2.0), 3.5},
        {"text list from text", QString("one"), QVariant(QStringList{}), QStringList{"one"}},
        {"text list from empty text", QString(), QVariant(QStringList{"x"}), QStringList{}},
        {"integer list", QStringList{"1", " 2"}, QVariant(int_list), QVariantList{qint64{1}, qint64{2}}},
        {"integer list from one text", QString("7"), QVariant(int_list), QVariantList{qint64{7}}},
        {"integer list junk", QStringList{"1", "x"}, QVariant(int_list), QVariant(int_list)},
        {"missing value", QVariant(), QVariant(qint64{3}), qint64{3}},
        {"no default passes the value on", QString("x"), QVariant(), QString("x")},
    };
    for (const Case& c : cases)
        check(c, &coerce_setting_value);
}

} // namespace
} // namespace velqa
