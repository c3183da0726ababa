// Capture file names: the filling of a rule, the rules in effect from the settings and the
// validation messages the file-name dialog shows.
#include "save/file_naming.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/test_env.h"

#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Checks how a capture's file name comes about, from a rule to the finished name. Rules are first
// filled with one fixed moment, so the expected names can be written out in full; then they pass
// through a settings store and come back cleaned, replaced or cut to length; last come the
// validator's messages and the extension pattern. The fixture gives its tests a settings file of
// their own, while the validation and pattern tests need none. This moment fills {time} as
// 20240131_154502 and {ms} as 007.
const QDateTime kCaptureTime(QDate(2024, 1, 31), QTime(15, 45, 2, 7));

// The order of the members matters: the store needs the sandbox's path when it is built, and the
// manager holds on to the store, so it has to be destroyed before it.
class FileNamingTest : public ::testing::Test {
  protected:
    void store_rules(const QStringList& rules) { manager.set_value("save_filename_patterns", rules); }

    test::Sandbox sandbox;
    QSettings store{sandbox.path() + "/settings.ini", QSettings::IniFormat};
    ToolSettingsManager manager{&store, nullptr};
};

TEST_F(FileNamingTest, BuiltInRulesFillTimeMillisecondsAndDirection)
{
    const QStringList rules = default_file_name_rules();
    ASSERT_EQ(rules.size(), kFileNameKindCount);
    EXPECT_EQ(render_file_name_rule(rules[Screenshot], {}, kCaptureTime), "20240131_154502");
    EXPECT_EQ(render_file_name_rule(rules[Pinned], "pinned", kCaptureTime), "pinned_20240131_154502");
    EXPECT_EQ(render_file_name_rule(rules[Recording], {}, kCaptureTime), "recording_20240131_154502_007");
    EXPECT_EQ(render_file_name_rule(rules[Gif], {}, kCaptureTime), "velqa_gif_20240131_154502");
    EXPECT_EQ(render_file_name_rule(rules[LongScreenshot], "Long Screenshot_Vertical", kCaptureTime),
              "Long Screenshot_Vertical_20240131_154502");
    EXPECT_EQ(rules[OriginalSuffix], "original");
    // Placeholders are case-sensitive and nothing else of the rule is touched.
    EXPECT_EQ(render_file_name_rule(" {TIME}_{ms}.", "a_b", kCaptureTime), " {TIME}_007.");
    // With an empty second argument both placeholders become empty and only the dash between them
    // is left.
    EXPECT_EQ(render_file_name_rule("{prefix}-{direction}", "", kCaptureTime), "-");
    // Where there is no underscore to split at, the whole second argument stands in for
    // {direction}.
    EXPECT_EQ(render_file_name_rule("{direction}", "nounderscore", kCaptureTime), "nounderscore");
}

TEST_F(FileNamingTest, StoredRulesAreCleanedAndInvalidOnesFallBack)
{
    // An entry's position is its kind. The first loses its extension despite the capitals, the
    // second has a forbidden "<" and gives way to its default, and the third comes back in the
    // {direction} wording. The list ends there, so the kinds from Gif on take their defaults.
    store_rules({"shot_{time}.PNG", "bad<{time}", "{prefix}_{time}"});
    const QStringList rules = file_name_rules(manager);
    const QStringList defaults = default_file_name_rules();
    EXPECT_EQ(rules[Screenshot], "shot_{time}");
    EXPECT_EQ(rules[Pinned], defaults[Pinned]);
    EXPECT_EQ(rules[LongScreenshot], "Long Screenshot_{direction}_{time}");
    for (int kind = Gif; kind < kFileNameKindCount; ++kind)
        EXPECT_EQ(rules[kind], defaults[kind]) << kind;

    // No time is passed in here, so only the shape of the name can be checked: eight digits, an
    // underscore, six digits.
    const QString name = capture_file_name(manager, Screenshot, {});
    EXPECT_TRUE(QRegularExpression("^shot_\\d{8}_\\d{6}$").match(name).hasMatch()) << name.toStdString();
}

TEST_F(FileNamingTest, EntriesBeyondTheSixthAreIgnoredAndTheSuffixKeepsItsExtension)
{
    // Seven entries for six kinds: the last is dropped. "x.png" sits in the suffix's place and
    // stays whole, where ".PNG" in a screenshot rule is cut off.
    store_rules({"a", "b", "c_{direction}", "d", "e", "x.png", "ignored"});
    const QStringList rules = file_name_rules(manager);
    EXPECT_EQ(rules, QStringList({"a", "b", "c_{direction}", "d", "e", "x.png"}));
}

struct RuleCase {
    QString rule;
    int kind;
    QString message;
};

TEST(FileNameRuleValidation, FirstFailingCheckDecides)
{
    const QString empty = "Enter a file name rule.";
    const QString too_long = "The file name rule is too long (maximum 120 characters).";
    const QString generated_too_long = "The generated file name is too long (maximum 120 characters).";
    const QString forbidden = "File names cannot contain forbidden characters or end with a dot or space.";
    const QString unknown = "Unknown placeholder in the file name rule.";
    const QString extension = "Leave out the file extension; it is added automatically.";
    const QString reserved = "This file name is reserved by Windows.";
    // Both limits are 120, one for the rule as typed and one for the filled name. {time} is 6
    // characters typed but 15 filled, so 105 letters plus {time} give exactly 120, and 106 give
    // 121 although the rule itself has only 112. Three spaces also end with a space, yet they
    // count as empty, because that check comes first.
    const RuleCase cases[] = {
        {"{time}", Screenshot, {}},
        {"   ", Screenshot, empty},
        {QString(120, 'a'), Screenshot, {}},
        {QString(121, 'a'), Screenshot, too_long},
        {QString(105, 'a') + "{time}", Screenshot, {}},
        {QString(106, 'a') + "{time}", Screenshot, generated_too_long},
        {" leading", Screenshot, {}},
        {"trailing ", Screenshot, forbidden},
        {"dot.", Screenshot, forbidden},
        {"a:b", Screenshot, forbidden},
        {"tab\there", Screenshot, forbidden},
        {"back\\slash", Screenshot, forbidden},
        {"{TIME}", Screenshot, unknown},
        {"{direction}_{time}", Screenshot, unknown},
        {"{direction}_{time}", LongScreenshot, {}},
        {"shot.JPEG", Screenshot, extension},
        {"nul", Screenshot, reserved},
        {"con.txt", Screenshot, reserved},
        {"COM¹", Gif, reserved},
        {"console", Screenshot, {}},
        {"{prefix}", LongScreenshot, {}}, // filled as "long", not a device name
        {"original", OriginalSuffix, {}},
        {"orig{time}", OriginalSuffix, unknown},
        {"x.png", OriginalSuffix, {}},
        {"nul", OriginalSuffix, {}},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(validate_file_name_rule(c.rule, c.kind), c.message)
            << "rule \"" << c.rule.toStdString() << "\" kind " << c.kind;
}

TEST(ImageExtensionPattern, MatchesOnlyATrailingImageOrVideoExtension)
{
    const QRegularExpression& pattern = image_extension_pattern();
    for (const char* name : {"a.png", "a.JPG", "a.jpeg", "a.Webp", "a.bmp", "a.pdf", "a.gif", "a.MP4"})
        EXPECT_TRUE(pattern.match(name).hasMatch()) << name;
    for (const char* name : {"a.txt", "a.png.bak", "apng", "a.jpeeg"})
        EXPECT_FALSE(pattern.match(name).hasMatch()) << name;
    // The same object must come back on each call, so the pattern is not compiled again and a
    // reference to it stays usable.
    EXPECT_EQ(&pattern, &image_extension_pattern());
}

} // namespace
} // namespace velqa
