// The colour text formats: what a stored list (or the older single choice) loads as, how a
// colour renders in each format, and the exact text a list is stored as.
#include "settings/color_formats.h"
#include "tests/settings/accessors_fixture.h"

#include <QColor>

namespace velqa::test {
namespace {

// Puts order and on/off state into one string, such as "RGB+ HEX-", so a single comparison checks
// both and a failure prints the whole list.
QString describe(const QList<ColorFormat>& formats)
{
    QStringList parts;
    for (const ColorFormat& f : formats)
        parts.append(f.name + (f.enabled ? "+" : "-"));
    return parts.join(' ');
}

class ColorFormats : public AccessorsTest {};

// The stored list is tried first and the older single choice counts only when the list is unusable
// or empty. Loading keeps the stored order, drops unknown names and appends the missing built-in
// formats switched off.
TEST_F(ColorFormats, StoredListsAndOlderChoicesLoadNormalised)
{
    struct Case {
        const char* stored;
        const char* older;
        const char* expected;
    };
    // Columns are the stored list, the older choice and the result. With "[]" and "rgb_css" the
    // choice decides, so only CSS rgb() is on. The unknown "cmyk" gives the defaults. A list
    // holding only CMYK loses that entry, leaves nothing enabled, and so RGB, now first, is
    // switched on.
    const Case cases[] = {
        {"", "", "RGB+ CSS rgb()- HEX+ HEX without #- CSS hsl()-"},
        {"", "hsl_css", "RGB- CSS rgb()- HEX- HEX without #- CSS hsl()+"},
        {"", "cmyk", "RGB+ CSS rgb()- HEX+ HEX without #- CSS hsl()-"},
        {R"j([{"name": "HEX", "enabled": true}, {"name": "RGB", "enabled": 0}])j", "",
         "HEX+ RGB- CSS rgb()- HEX without #- CSS hsl()-"},
        // Nothing enabled: the first entry is switched on; a repeated name keeps its first place.
        {R"j([{"name": "CSS hsl()", "enabled": false}, {"name": "HEX", "enabled": false}, {"name": "HEX", "enabled": true}])j",
         "", "CSS hsl()+ HEX- RGB- CSS rgb()- HEX without #-"},
        // Truth as the stored JSON has it: a non-empty string is true, null is false.
        {R"j([{"name": "RGB", "enabled": "false"}, {"name": "HEX", "enabled": null}])j", "",
         "RGB+ HEX- CSS rgb()- HEX without #- CSS hsl()-"},
        {R"j([{"name": "CMYK", "enabled": true}])j", "", "RGB+ CSS rgb()- HEX- HEX without #- CSS hsl()-"},
        {"[]", "rgb_css", "RGB- CSS rgb()+ HEX- HEX without #- CSS hsl()-"},
        {"{\"name\": \"HEX\"}", "", "RGB+ CSS rgb()- HEX+ HEX without #- CSS hsl()-"},
        {"not json", "hex", "RGB- CSS rgb()- HEX+ HEX without #- CSS hsl()-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Both keys are planted even when the text is empty, otherwise the value of the previous
        // case would still be in the store.
        plant("app/magnifier_color_formats", QString::fromUtf8(c.stored));
        plant("app/magnifier_color_copy_format", QString::fromUtf8(c.older));
        EXPECT_EQ(describe(load_color_formats(&manager)), QString::fromUtf8(c.expected));
    }
    // A null manager is allowed when loading and gives the default list.
    EXPECT_EQ(describe(load_color_formats(nullptr)), describe(default_color_formats()));
}

TEST_F(ColorFormats, RenderingOfColoursInEveryFormat)
{
    struct Case {
        QColor colour;
        const char* format;
        const char* text;
    };
    // Hex digits are upper case with two per component, so 1 becomes 01. Grey has no hue in Qt,
    // which reports -1, yet the text must show 0. Its lightness, 128 of 255, is 50.2 percent and
    // is written as 50%.
    const Case cases[] = {
        {QColor(255, 0, 0), "RGB", "255, 0, 0"},
        {QColor(255, 0, 0), "CSS rgb()", "rgb(255, 0, 0)"},
        {QColor(255, 0, 0), "HEX", "#FF0000"},
        {QColor(255, 0, 0), "CSS hsl()", "hsl(0, 100%, 50%)"},
        {QColor(128, 128, 128), "CSS hsl()", "hsl(0, 0%, 50%)"},
        {QColor(128, 128, 128), "HEX", "#808080"},
        {QColor(64, 224, 208), "HEX without #", "40E0D0"},
        {QColor(230, 153, 60), "HEX", "#E6993C"},
        {QColor(1, 2, 3), "HEX", "#010203"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // One reference serves the search and the end check, so the iterators belong to the same
        // list.
        const auto& builtin = builtin_color_formats();
        const auto found = std::find_if(builtin.begin(), builtin.end(),
                                        [&](const ColorFormat& f) { return f.name == QLatin1String(c.format); });
        // Must stop the test here, because the next line dereferences the iterator.
        ASSERT_NE(found, builtin.end());
        EXPECT_EQ(found->format_color(c.colour), QString::fromUtf8(c.text));
    }
}

TEST_F(ColorFormats, SavingWritesTheExactTextAndReadsBack)
{
    // The text is compared character by character: name comes before enabled, and a space follows
    // each colon and comma. Qt's compact JSON output sorts the keys and leaves out those spaces,
    // so it would not match.
    save_color_formats(&manager, default_color_formats());
    EXPECT_EQ(
        stored("app/magnifier_color_formats").toString(),
        R"j([{"name": "RGB", "enabled": true}, {"name": "CSS rgb()", "enabled": false}, {"name": "HEX", "enabled": true}, {"name": "HEX without #", "enabled": false}, {"name": "CSS hsl()", "enabled": false}])j");
    QList<ColorFormat> edited = default_color_formats();
    // Moves CSS hsl() to the front and RGB to the end, so the round trip also shows that order is
    // kept. The comparison uses the normalised list because loading normalises.
    std::swap(edited[0], edited[4]);
    save_color_formats(&manager, edited);
    EXPECT_EQ(describe(load_color_formats(&manager)), describe(normalize_color_formats(edited)));
    save_color_formats(nullptr, edited); // nothing to write into, nothing happens
}

} // namespace
} // namespace velqa::test
