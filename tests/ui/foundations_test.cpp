// Colour texts, tokens, theme-mode texts, scale arithmetic and persistence, the translation
// files and the language switch: everything of the kit that runs without a display.
#include "core/global_constants.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "ui/ui_theme_tokens.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace velqa {
namespace {

using test::MemoryKitSettings;

// Drives the kit's display-free parts directly, from pure text and number functions up to
// process-wide managers and the language switch. MemoryKitSettings takes the place of the stored
// settings and counts writes, so tests can tell reading from storing. The scale managers and the
// current language outlive a test, so tests that change them put back 100 percent or English.
// Translation lookups go through XmlTranslator, first alone and then behind set_language and tr.
// The coverage script runs as a child process on small source trees, and the locale test runs this
// binary again with a changed environment.
TEST(ColorText, ParsesTheTokenFormsAndRejectsTheRest)
{
    struct Case {
        const char* text;
        bool valid;
        int r, g, b;
        double alpha;
    };
    // Surrounding spaces are ignored, but the prefix must be lower case. A fourth number is the
    // alpha whether the text says rgb or rgba; with five numbers the alpha is ignored and the
    // colour is opaque. An unreadable channel counts as 0, whereas a readable one outside 0 to 255
    // makes the whole colour invalid.
    const Case cases[] = {
        {"rgba(224, 96, 91, 0.14)", true, 224, 96, 91, 0.14},
        {" rgb(0,0,0) ", true, 0, 0, 0, 1.0},
        {"rgba(10, 20, 30)", true, 10, 20, 30, 1.0},
        {"rgb(10, 20, 30, 0.5)", true, 10, 20, 30, 0.5},
        {"rgba(1, 2, 3, 0.5, 9)", true, 1, 2, 3, 1.0},
        {"rgb(x, 2, 3)", true, 0, 2, 3, 1.0},
        {"#6F8FAB", true, 0x6F, 0x8F, 0xAB, 1.0},
        {"transparent", true, 0, 0, 0, 0.0},
        {"rgb(256, 0, 0)", false, 0, 0, 0, 0},
        {"rgb(-1, 0, 0)", false, 0, 0, 0, 0},
        {"RGBA(1, 2, 3, 0.5)", false, 0, 0, 0, 0},
        {"not a colour", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QColor color = parse_color(QString::fromLatin1(c.text));
        ASSERT_EQ(color.isValid(), c.valid);
        // The channel numbers of rejected rows are fillers and are not compared.
        if (!c.valid)
            continue;
        EXPECT_EQ(color.red(), c.r);
        EXPECT_EQ(color.green(), c.g);
        EXPECT_EQ(color.blue(), c.b);
        // The tolerance leaves room for an alpha held in 8 bits: 0.14 becomes 36/255, about
        // 0.1412, and rounding can shift a value by at most 1/510, just under 0.002.
        EXPECT_NEAR(color.alphaF(), c.alpha, 0.002);
    }
}

TEST(ColorText, BlendsTheTopColourOntoAnOpaqueBottom)
{
    QColor half_black(0, 0, 0);
    half_black.setAlphaF(0.5f);
    QColor bottom(255, 255, 255, 10); // its alpha does not count
    // Black at half opacity over white gives 0 * 0.5 + 1 * 0.5 = 0.5 in each channel. If the
    // bottom's alpha of 10 took part, the result would not be opaque.
    const QColor out = blend_colors(half_black, bottom);
    EXPECT_NEAR(out.redF(), 0.5, 0.003);
    EXPECT_NEAR(out.greenF(), 0.5, 0.003);
    EXPECT_NEAR(out.blueF(), 0.5, 0.003);
    EXPECT_EQ(out.alpha(), 255);
}

TEST(ColorText, TranslationWindowsPickLightOnlyForExactlyLight)
{
    // Addresses are compared because for_theme hands out the shared record itself, not a copy.
    EXPECT_EQ(&DashboardPalette::for_theme("light"), &DashboardPalette::light());
    EXPECT_EQ(&DashboardPalette::for_theme("Light"), &DashboardPalette::dark());
    EXPECT_EQ(&DashboardPalette::for_theme(""), &DashboardPalette::dark());
    // The light tint's colour keeps its stored alpha although its text says 0.12.
    EXPECT_EQ(DashboardPalette::light().accent_tint_color.alpha(), 41);
    EXPECT_EQ(DashboardPalette::dark().fill_hover_color, QColor(125, 132, 148, 87));
}

TEST(ThemeTokens, BothVariantsAreCompleteAndReadable)
{
    const UIThemeTokens* variants[] = {&UIThemeTokens::light(), &UIThemeTokens::dark()};
    for (const UIThemeTokens* tokens : variants) {
        SCOPED_TRACE(tokens->mode);
        // The list is kept by hand, so a token added to the struct is checked only once it is
        // entered here too.
        const QString fields[] = {tokens->accent,
                                  tokens->accent_hover,
                                  tokens->accent_pressed,
                                  tokens->accent_subtle,
                                  tokens->accent_fill,
                                  tokens->accent_fill_hover,
                                  tokens->accent_fill_pressed,
                                  tokens->accent_text,
                                  tokens->success,
                                  tokens->danger,
                                  tokens->danger_subtle,
                                  tokens->strong_stroke,
                                  tokens->text_on_accent,
                                  tokens->window_background,
                                  tokens->layer_fill,
                                  tokens->layer_stroke,
                                  tokens->card_fill,
                                  tokens->card_stroke,
                                  tokens->card_fill_secondary,
                                  tokens->surface_stroke,
                                  tokens->text_primary,
                                  tokens->text_secondary,
                                  tokens->text_disabled,
                                  tokens->control_fill,
                                  tokens->control_fill_hover,
                                  tokens->control_fill_pressed,
                                  tokens->control_stroke,
                                  tokens->control_stroke_secondary,
                                  tokens->subtle_fill_hover,
                                  tokens->divider,
                                  tokens->subtle_fill_pressed,
                                  tokens->flyout_fill,
                                  tokens->flyout_item_hover};
        // A mistyped token would give an invalid QColor wherever it is parsed, so each text is put
        // through the same parser.
        for (const QString& field : fields)
            EXPECT_TRUE(parse_color(field).isValid()) << field.toStdString();
    }
    // These numbers are the ones parse_theme_mode returns for "light" and "dark", so the two must
    // change together.
    EXPECT_EQ(UIThemeTokens::light().mode, 1);
    EXPECT_EQ(UIThemeTokens::dark().mode, 2);
    EXPECT_EQ(UIThemeTokens::dark().window_background, "#202020");
    EXPECT_EQ(UIThemeTokens::light().text_primary, "rgba(0, 0, 0, 0.894)");
    EXPECT_EQ(UIThemeTokens::dark().accent, UIThemeTokens::light().accent);
    EXPECT_EQ(&UIThemeTokens::dark(), &UIThemeTokens::dark());
}

TEST(ThemeTokens, ModeTextsRoundTripAndOddTextsFollowTheSystem)
{
    // Case is ignored but spaces are not trimmed, so " dark" is an unknown text and gives 0, the
    // system mode.
    const std::pair<QVariant, int> cases[] = {{"light", 1},  {"Dark", 2}, {"DARK", 2},     {" dark", 0},
                                              {"system", 0}, {"", 0},     {QVariant(), 0}, {"blue", 0}};
    for (const auto& [text, mode] : cases)
        EXPECT_EQ(parse_theme_mode(text), mode) << text.toString().toStdString();
    EXPECT_EQ(theme_mode_name(1), "light");
    EXPECT_EQ(theme_mode_name(2), "dark");
    // A number that is neither light nor dark is named as the system mode instead of being
    // refused.
    EXPECT_EQ(theme_mode_name(7), "system");
}

TEST(ThemeTokens, BeforeInitTheLightRecordIsInForce)
{
    // No QApplication here: the manager answers light without one.
    EXPECT_EQ(&theme_tokens(), &UIThemeTokens::light());
}

TEST(Scale, RoundsHalvesToEvenAndRefusesWhatIsNoInteger)
{
    // A half goes to the even neighbour: 1.5 and 2.5 both give 2. Just off the half, the nearest
    // integer wins, as 2.4999 and 2.5001 show.
    const std::pair<double, std::int64_t> cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0},
                                                     {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.5, -2}};
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(round_half_even(x), expected) << x;
    // Converting a double that does not fit the integer type is undefined in C++, so such values
    // must be refused before the cast. 9.3e18 is finite but above the 64-bit limit of about
    // 9.22e18.
    EXPECT_THROW(round_half_even(std::numeric_limits<double>::infinity()), std::overflow_error);
    EXPECT_THROW(round_half_even(std::nan("")), std::overflow_error);
    EXPECT_THROW(round_half_even(9.3e18), std::overflow_error);
}

TEST(Scale, LengthsNeverVanishAndKeepTheirSign)
{
    // Only zero may give zero. 0.1 * 0.8 = 0.08 would round to 0 and is raised to 1, and -0.1
    // likewise becomes -1, so thin lines stay visible. Otherwise halves go to even: 2 * 1.25 = 2.5
    // gives 2 and 12.5 gives 12.
    EXPECT_EQ(scale_length(0, 0.8), 0);
    EXPECT_EQ(scale_length(1, 0.8), 1);
    EXPECT_EQ(scale_length(0.1, 0.8), 1);
    EXPECT_EQ(scale_length(-1, 0.8), -1);
    EXPECT_EQ(scale_length(-0.1, 1.0), -1);
    EXPECT_EQ(scale_length(2, 1.25), 2);
    EXPECT_EQ(scale_length(10, 1.25), 12);
}

TEST(Scale, StoredValuesSnapToPresets)
{
    // The nearest preset wins, and a tie goes to the lower one: 85 gives 80. 117 is 7 from 110 and
    // 8 from 125, while 118 is nearer to 125. A fraction is rounded first: 137.5 becomes 138,
    // which is 12 from 150 but 13 from 125. Numbers beyond the ends take the end preset; what is
    // no finite number gives 100.
    const std::pair<QVariant, int> cases[] = {
        {85, 80},
        {95, 90},
        {105, 100},
        {117, 110},
        {118, 125},
        {137.5, 150},
        {5000, 200},
        {-3, 80},
        {"abc", 100},
        {"120", 125},
        {QVariant(), 100},
        {QVariantList{1, 2}, 100},
        {std::nan(""), 100},
        {std::numeric_limits<double>::infinity(), 100},
        {-std::numeric_limits<double>::infinity(), 100},
        {"inf", 100},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(snap_scale_percent(value), expected) << value.toString().toStdString();
}

// The managers are process-wide; each test leaves them at 100 without settings.
class ScaleManagers : public ::testing::Test {
  protected:
    // The cast gives both pointers one type, which the braced list needs.
    void TearDown() override
    {
        for (UIScaleManager* manager :
             {UIScaleManager::instance(), static_cast<UIScaleManager*>(DialogScaleManager::instance())}) {
            // The settings go first: the test's MemoryKitSettings was a local and is already
            // destroyed, and set_percent would store into it.
            manager->init(nullptr);
            manager->set_percent(100);
        }
    }
};

TEST_F(ScaleManagers, PixelFunctionsFollowTheirOwnPercent)
{
    UIScaleManager::instance()->set_percent(125);
    // 2 * 1.25 = 2.5 rounds to the even 2, so a small length can stay the same although the scale
    // has grown.
    EXPECT_EQ(ui_px(2), 2);
    EXPECT_EQ(ui_px(10), 12);
    EXPECT_EQ(ui_px(1), 1);
    // The floating-point variant does not round, for callers that can use fractions of a pixel.
    EXPECT_DOUBLE_EQ(ui_pxf(3), 3.75);
    EXPECT_DOUBLE_EQ(ui_scale_factor(), 1.25);
    EXPECT_EQ(dialog_px(10), 10); // the dialog scale is separate
    UIScaleManager::instance()->set_percent(80);
    // 0.8 rounds to 1, while 0 stays 0 and -1 keeps its sign, as in scale_length.
    EXPECT_EQ(ui_px(1), 1);
    EXPECT_EQ(ui_px(0), 0);
    EXPECT_EQ(ui_px(-1), -1);
    DialogScaleManager::instance()->set_percent(150);
    EXPECT_EQ(dialog_px(3), 4); // 4.5 rounds to even
    EXPECT_DOUBLE_EQ(dialog_pxf(3), 4.5);
    // Without a widget the length comes back unscaled: the interface scale of 80 would give 2 and
    // the dialog scale of 150 would give 4.
    EXPECT_EQ(widget_px(nullptr, 3), 3);
}

TEST_F(ScaleManagers, InitReadsStoredValuesAndSurvivesUnreadableOnes)
{
    MemoryKitSettings settings;
    const std::pair<QVariant, int> stored[] = {
        {137.5, 150}, {"abc", 100}, {std::numeric_limits<double>::infinity(), 100}, {std::nan(""), 100}};
    for (const auto& [value, expected] : stored) {
        settings.values[kUiScalePath] = value;
        // init may be called again and replaces the percent from before, so each stored value is
        // judged by itself.
        UIScaleManager::instance()->init(&settings);
        EXPECT_EQ(UIScaleManager::instance()->percent(), expected) << value.toString().toStdString();
    }
    // A missing value means 100, just like an unreadable one.
    settings.values.remove(kDialogScalePath);
    DialogScaleManager::instance()->init(&settings);
    EXPECT_EQ(DialogScaleManager::instance()->percent(), 100);
    // A value that was snapped or replaced while reading is not written back; the store changes
    // only through set_percent.
    EXPECT_EQ(settings.writes, 0);
}

TEST_F(ScaleManagers, SetPercentStoresEveryTimeAndSignalsOnlyChanges)
{
    MemoryKitSettings settings;
    UIScaleManager* manager = UIScaleManager::instance();
    manager->init(&settings);
    // The spy is attached after init, so it counts only what set_percent announces.
    QSignalSpy changed(manager, &UIScaleManager::scale_changed);
    // 118 snaps to 125, and the snapped value is what gets stored. The result tells whether the
    // percent changed.
    EXPECT_TRUE(manager->set_percent(118));
    EXPECT_EQ(settings.values.value(kUiScalePath).toInt(), 125);
    // The percent is already 125, so the result is false and there is no signal, yet the value is
    // stored again: two writes, one signal.
    EXPECT_FALSE(manager->set_percent(125));
    EXPECT_EQ(settings.writes, 2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(settings.values.contains(kDialogScalePath));
}

TEST(Scale, FirstStartSuggestionFromTheDpi)
{
    // The suggestion stays below the plain ratio on dense screens: 144 is 1.5 times 96 but gives
    // 125, and 168 is 1.75 times but gives 150. A dpi that is unreadable, zero or negative gives
    // 100.
    const std::pair<QVariant, int> cases[] = {{96, 100},  {120, 125}, {144, 125}, {168, 150},
                                              {"x", 100}, {-5, 100},  {0, 100}};
    for (const auto& [dpi, expected] : cases) {
        MemoryKitSettings settings;
        const auto suggestion = suggest_initial_scale(&settings, dpi);
        ASSERT_TRUE(suggestion.has_value());
        EXPECT_EQ(*suggestion, expected) << dpi.toString().toStdString();
        // The suggestion is stored for both scales, so the next start finds them set.
        EXPECT_EQ(settings.values.value(kUiScalePath).toInt(), expected);
        EXPECT_EQ(settings.values.value(kDialogScalePath).toInt(), expected);
    }
    // A dialog scale already stored is kept, even though the interface suggestion is still made
    // and returned.
    MemoryKitSettings kept;
    kept.values[kDialogScalePath] = 90;
    EXPECT_EQ(suggest_initial_scale(&kept, 168), 150);
    EXPECT_EQ(kept.values.value(kDialogScalePath).toInt(), 90);

    MemoryKitSettings later;
    // The mark of an earlier run ends the matter: nothing is suggested and nothing written, even
    // though no scale is stored.
    later.values[kHasRunBeforePath] = true;
    EXPECT_FALSE(suggest_initial_scale(&later, 168).has_value());
    EXPECT_EQ(later.writes, 0);
}

// Translation files

QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    // The file is closed when it goes out of scope, which flushes it, so the returned path names a
    // complete file.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

// %LANG% is replaced by each test, since the file's language decides its plural forms. The context
// First appears twice on purpose: the second block must add to the first, not replace it.
const QByteArray kSampleTs = R"(<?xml version="1.0" encoding="utf-8"?>
<TS version="2.1" language="%LANG%">
<context><name>First</name>
  <message><source>Yes</source><translation>Ja</translation></message>
  <message><source>Later</source><translation type="unfinished">Spaeter</translation></message>
  <message><source>Empty</source><translation></translation></message>
  <message numerus="yes"><source>%n line(s)</source><translation><numerusform>%n Zeile</numerusform><numerusform>%n Zeilen</numerusform></translation></message>
  <message><source>No translation</source></message>
</context>
<context><name>Second</name>
  <message><source>Only here</source><translation>Nur hier</translation></message>
</context>
<context><name>First</name>
  <message><source>Merged</source><translation>Vereint</translation></message>
</context>
</TS>
)";

TEST(XmlTranslatorFile, ReadsMessagesPluralsAndFallbacks)
{
    QTemporaryDir dir;
    XmlTranslator translator;
    EXPECT_TRUE(translator.isEmpty());
    ASSERT_TRUE(translator.load_xml(write_file(dir, "de.xml", QByteArray(kSampleTs).replace("%LANG%", "en_US"))));
    EXPECT_FALSE(translator.isEmpty());
    EXPECT_EQ(translator.translate("First", "Yes"), "Ja");
    // The translation is marked unfinished, so the source text is returned instead of "Spaeter".
    EXPECT_EQ(translator.translate("First", "Later"), "Later");
    EXPECT_EQ(translator.translate("First", "Merged"), "Vereint");
    EXPECT_EQ(translator.translate("First", "Only here"), "Nur hier"); // found in another context
    // A null result, as opposed to a text, tells the caller that there is no translation and that
    // it has to fall back by itself.
    EXPECT_TRUE(translator.translate("First", "No translation").isNull());
    EXPECT_TRUE(translator.translate("First", "Unknown").isNull());
    // Only the plural form is picked here; %n stays in the text for the caller to fill in.
    EXPECT_EQ(translator.translate("First", "%n line(s)", nullptr, 3), "%n Zeilen");
    EXPECT_EQ(translator.translate("First", "%n line(s)", nullptr, 1), "%n Zeile");

    XmlTranslator chinese;
    ASSERT_TRUE(chinese.load_xml(write_file(dir, "zh.xml", QByteArray(kSampleTs).replace("%LANG%", "zh_CN"))));
    // Chinese has a single plural form, so 3 also takes the first one, although the file lists
    // two.
    EXPECT_EQ(chinese.translate("First", "%n line(s)", nullptr, 3), "%n Zeile");
}

TEST(XmlTranslatorFile, ReportsUnreadableAndMalformedFiles)
{
    QTemporaryDir dir;
    XmlTranslator translator;
    EXPECT_FALSE(translator.load_xml(dir.filePath("missing.xml")));
    // The text breaks off inside the second message, after one complete message has been read.
    const QByteArray broken = R"(<TS version="2.1" language="ja_JP"><context><name>A</name>
        <message><source>Yes</source><translation>Hai</translation></message><message><source>)";
    EXPECT_FALSE(translator.load_xml(write_file(dir, "broken.xml", broken)));
    // A false result therefore does not mean an empty translator; a caller that wants all or
    // nothing must drop the object itself.
    EXPECT_EQ(translator.translate("A", "Yes"), "Hai"); // what was read before the error stays
}

// The texts the kit itself shows, per language, with what each file must say.
struct KitText {
    const char* context;
    const char* source;
    const char* ja;
};
// The Japanese column is compared word for word. For the other languages the test asks only that
// the text differs from its English source, so a text added here needs an entry in each embedded
// file.
const KitText kKitTexts[] = {
    {"TextEditContextMenu", "Undo", "元に戻す"},         {"TextEditContextMenu", "Redo", "やり直す"},
    {"TextEditContextMenu", "Cut", "切り取り"},          {"TextEditContextMenu", "Copy", "コピー"},
    {"TextEditContextMenu", "Paste", "貼り付け"},        {"TextEditContextMenu", "Delete", "削除"},
    {"TextEditContextMenu", "Select All", "すべて選択"},
};

TEST(TranslationFiles, EveryEmbeddedFileTranslatesTheKitsTexts)
{
    // The codes come from the table of supported languages, so a language added there without its
    // file fails here.
    for (const QString& code : supported_languages().keys()) {
        SCOPED_TRACE(code.toStdString());
        XmlTranslator translator;
        ASSERT_TRUE(translator.load_xml(QStringLiteral(":/translations/app_%1.xml").arg(code)));
        for (const KitText& text : kKitTexts) {
            const QString translated = translator.translate(text.context, text.source);
            ASSERT_FALSE(translated.isEmpty()) << text.source;
            // The English file must repeat the source. In the other languages a text equal to the
            // source would mean it was left untranslated.
            if (code == "en") {
                EXPECT_EQ(translated, text.source);
            } else {
                EXPECT_NE(translated, text.source) << text.source;
            }
            if (code == "ja") {
                EXPECT_EQ(translated, QString::fromUtf8(text.ja));
            }
        }
    }
}

// A language read ahead at start is the one set_language then installs; a different one set
// instead is read afresh, so the file read ahead never decides the interface's language.
TEST(TranslationFiles, ALanguageReadAheadServesOnlyItsOwnSwitch)
{
    // The pairs cover the same language twice, another one set instead, and a return to English.
    // With ko ahead and ja set, a mix-up would show Korean texts.
    const struct {
        const char* ahead;
        const char* set;
    } cases[] = {{"ja", "ja"}, {"ko", "ja"}, {"ja", "en"}, {"zh_TW", "zh_TW"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ahead) + " ahead, " + c.set + " set");
        // Loaded separately as the reference, so the comparison does not depend on what
        // prefetch_language keeps.
        XmlTranslator expected;
        ASSERT_TRUE(expected.load_xml(QStringLiteral(":/translations/app_%1.xml").arg(QLatin1String(c.set))));
        prefetch_language(QString::fromLatin1(c.ahead));
        ASSERT_TRUE(set_language(QString::fromLatin1(c.set)));
        for (const KitText& text : kKitTexts)
            EXPECT_EQ(tr(text.source, text.context), expected.translate(text.context, text.source)) << text.source;
    }
    // The language is process-wide, and later tests expect to start from English.
    ASSERT_TRUE(set_language(QStringLiteral("en")));
}

// The kit's own folder: texts other subsystems show are checked by the script over the whole tree.
TEST(TranslationFiles, NoTextOfTheKitLacksAnEntry)
{
    QProcess script;
    script.start("python3",
                 {test::source_dir() + "/tools/tr_coverage.py", "--root", test::source_dir(), "--folders", "ui"});
    // A machine without python3 skips the check; a script that starts but fails still counts as a
    // failure.
    if (!script.waitForStarted(10000))
        GTEST_SKIP() << "python3 is not available";
    ASSERT_TRUE(script.waitForFinished(300000));
    // The script's own output is attached because it names the missing texts, which the exit code
    // alone does not.
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardOutput().toStdString()
                                    << script.readAllStandardError().toStdString();
}

struct ScriptRun {
    // Stays -1 until a run has finished, so an unfinished run cannot pass for a success or for the
    // 1 the script returns on findings.
    int exit_code = -1;
    QString output; // standard output, trimmed
};

// The coverage script over a fixture tree, run in working_folder (where a relative root starts);
// nothing when python3 cannot start.
std::optional<ScriptRun> run_coverage_script(const QString& root, const QString& working_folder = QString())
{
    // If the wait below times out, the destructor of QProcess kills the script, so it does not run
    // on after the test.
    QProcess script;
    // An unset folder leaves the script in the folder of this process, which is enough for an
    // absolute root.
    if (!working_folder.isEmpty())
        script.setWorkingDirectory(working_folder);
    script.start("python3", {test::source_dir() + "/tools/tr_coverage.py", "--root", root});
    // No value means "skip" to the callers, unlike the time-out below, which returns a run whose
    // code of -1 fails their checks.
    if (!script.waitForStarted(10000))
        return std::nullopt;
    if (!script.waitForFinished(300000))
        return ScriptRun{-1, QStringLiteral("the script did not finish in time")};
    return ScriptRun{script.exitCode(), QString::fromUtf8(script.readAllStandardOutput()).trimmed()};
}

TEST(TranslationFiles, CoverageScriptNamesWhatAFileLacks)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath("ui"));
    QDir().mkpath(root.filePath("resources/translations"));
    // The context is given once as a literal, once through the constant kContext, and once in a
    // marker without a call to tr. Only "Missing" has no entry, so if the script overlooked
    // kContext, nothing would be reported.
    write_file(root, "ui/sample.cpp",
               "const char kContext[] = \"Sample\";\n"
               "QString a() { return velqa::tr(\"Known\", \"Sample\") + tr(\"Missing\", kContext); }\n"
               "const char* b = QT_TRANSLATE_NOOP(\"Sample\", \"Listed\");\n");
    write_file(root, "resources/translations/app_en.xml",
               R"(<TS version="2.1" language="en_US"><context><name>Sample</name>
                  <message><source>Known</source><translation>Known</translation></message>
                  <message><source>Listed</source><translation>Listed</translation></message></context></TS>)");
    const std::optional<ScriptRun> run = run_coverage_script(root.path());
    if (!run)
        GTEST_SKIP() << "python3 is not available";
    // Findings give exit code 1, and each one is a line of file, context and text separated by
    // tabs, which the tests compare as a whole.
    EXPECT_EQ(run->exit_code, 1);
    EXPECT_EQ(run->output, "app_en.xml\tSample\tMissing");
}

// Two pairs in one message read as the first only, and a source given twice translates as
// whichever the loader keeps: both are named, though every text of the code is found.
TEST(TranslationFiles, CoverageScriptNamesMessagesWithTwoSourcesAndRepeatedSources)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath("ui"));
    QDir().mkpath(root.filePath("resources/translations"));
    write_file(root, "ui/sample.cpp",
               "QString a() { return velqa::tr(\"One\", \"Sample\") + velqa::tr(\"Two\", \"Sample\"); }\n");
    // The first message holds two pairs, of which only "One" counts. "Two" then has two messages
    // of its own with different translations, so it is reported as given twice, not three times.
    write_file(root, "resources/translations/app_en.xml",
               R"(<TS version="2.1" language="en_US"><context><name>Sample</name>
                  <message><source>One</source><translation>One</translation>
                  <source>Two</source><translation>Two</translation></message>
                  <message><source>Two</source><translation>Two</translation></message>
                  <message><source>Two</source><translation>Second</translation></message></context></TS>)");
    const std::optional<ScriptRun> run = run_coverage_script(root.path());
    if (!run)
        GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(run->exit_code, 1);
    EXPECT_EQ(run->output, "app_en.xml\tSample\ta message with 2 sources: One | Two\n"
                           "app_en.xml\tSample\tTwo\tgiven twice");
}

// Texts reach tr through helpers, table rows, parameters, loops and markers; each kind is traced,
// and a call whose text cannot be traced is named instead of passing unchecked.
TEST(TranslationFiles, CoverageScriptTracesTextsThatReachTrIndirectly)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath("ui"));
    QDir().mkpath(root.filePath("resources/translations"));
    // "Rect tip" travels from the table through row.tip and the parameter of add before it reaches
    // tr. The ids "pen" and "E1" lie in columns that do not reach tr and must not be reported.
    // Both branches of the conditional count. Adjacent literals are joined as the C++ compiler
    // joins them, even with a comment between them, so the report has to show one text.
    write_file(root, "ui/sample.cpp", R"(const char kContext[] = "Sample";
struct Row {
    const char* id;
    const char* tip;
};
const Row kRows[] = {{"pen", "Pen tip"}, {"rect", "Rect tip"}};
QString text(const char* source) { return velqa::tr(source, kContext); }
void add(const char* tooltip) { button->setToolTip(velqa::tr(tooltip, kContext)); }
void build(bool on)
{
    for (const Row& row : kRows)
        add(row.tip);
    text(on ? "On" : "Off");
    velqa::tr("First line. "
              "Second line.", kContext);
    const std::pair<const char*, const char*> hints[] = {{"E1", "Hint one"}};
    for (const auto& [code, hint] : hints)
        velqa::tr(hint, kContext);
}
constexpr const char* kMarked = QT_TRANSLATE_NOOP("Sample", "Marked");
QString marked() { return velqa::tr(kMarked, kContext); }
QString lost(const QString& name) { return velqa::tr(lookup(name), "Other"); }
const char* const kSplitRows[] = {QT_TRANSLATE_NOOP("Sample", "Marked over "
                                                            "two lines")};
constexpr const char* kSplitMarked = QT_TRANSLATE_NOOP("Sample",
                                                       "Named mark over " // a comment between the pieces
                                                       "two lines");
const char kSplitHint[] = "Named over "
                          "two lines";
QString split() { return velqa::tr(kSplitMarked, kContext) + velqa::tr(kSplitHint, kContext); }
)");
    // Only "Pen tip" has an entry, so the other traced texts must turn up in the report; one that
    // is absent there was not traced.
    write_file(root, "resources/translations/app_en.xml",
               R"(<TS version="2.1" language="en_US"><context><name>Sample</name>
                  <message><source>Pen tip</source><translation>Pen tip</translation></message></context></TS>)");
    const std::optional<ScriptRun> run = run_coverage_script(root.path());
    if (!run)
        GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(run->exit_code, 1);
    // The call that cannot be traced comes first, then the texts in alphabetical order. The 22 is
    // the position of lost() within the fixture, so adding text above it changes this expectation.
    const QStringList expected = {
        "cannot trace the text of ui/sample.cpp:22: tr(lookup(name), \"Other\")",
        "app_en.xml\tSample\tFirst line. Second line.",
        "app_en.xml\tSample\tHint one",
        "app_en.xml\tSample\tMarked",
        "app_en.xml\tSample\tMarked over two lines",
        "app_en.xml\tSample\tNamed mark over two lines",
        "app_en.xml\tSample\tNamed over two lines",
        "app_en.xml\tSample\tOff",
        "app_en.xml\tSample\tOn",
        "app_en.xml\tSample\tRect tip",
    };
    EXPECT_EQ(run->output.split('\n'), expected);
}

// A member defined in a file other than its class's header's twin hands its parameter to tr; the
// texts its callers give it in other files are checked as well, also with the root given as ".".
TEST(TranslationFiles, CoverageScriptFollowsAMemberDefinedApartFromItsHeader)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath("ui"));
    QDir().mkpath(root.filePath("resources/translations"));
    write_file(root, "ui/panel.h", "class Panel {\n  void say(const char* title, const char* text);\n};\n");
    // The definition sits in panel_messages.cpp, not in a panel.cpp, so the script cannot find it
    // by swapping the header's ending.
    write_file(root, "ui/panel_messages.cpp",
               "#include \"ui/panel.h\"\n"
               "void Panel::say(const char* title, const char* text)\n"
               "{\n    show(velqa::tr(title, \"Sample\"), velqa::tr(text, \"Sample\"));\n}\n");
    // save() calls say without calling tr itself, so its texts are found only by following the
    // parameters into the other file. "Hint" has an entry and "Please enter content" does not.
    write_file(root, "ui/panel_forms.cpp",
               "#include \"ui/panel.h\"\nvoid Panel::save() { say(\"Hint\", \"Please enter content\"); }\n");
    write_file(root, "resources/translations/app_en.xml",
               R"(<TS version="2.1" language="en_US"><context><name>Sample</name>
                  <message><source>Hint</source><translation>Hint</translation></message></context></TS>)");
    for (const QString& given : {root.path(), QStringLiteral(".")}) {
        SCOPED_TRACE(given.toStdString());
        // The script runs inside the fixture folder, so "." and the absolute path mean the same
        // tree and must give the same output.
        const std::optional<ScriptRun> run = run_coverage_script(given, root.path());
        if (!run)
            GTEST_SKIP() << "python3 is not available";
        EXPECT_EQ(run->exit_code, 1);
        EXPECT_EQ(run->output, "app_en.xml\tSample\tPlease enter content");
    }
}

// The language switch

class LanguageSwitch : public ::testing::Test {
  protected:
    // The folder beside the test binary is where set_language looks before it takes the embedded
    // files.
    void SetUp() override { beside_ = QCoreApplication::applicationDirPath() + "/translations"; }
    void TearDown() override
    {
        // The files go before the switch back, so the return to English cannot pick up one that a
        // test has put there.
        QDir(beside_).removeRecursively();
        set_language("en");
    }
    // Writes a language file where the running program will find it. Call it before set_language,
    // which reads the file during the switch.
    void put_beside(const QString& code, const QByteArray& content)
    {
        QDir().mkpath(beside_);
        QFile file(beside_ + "/app_" + code + ".xml");
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }
    QString beside_;
};

TEST_F(LanguageSwitch, SwitchesAnnouncesAndTranslates)
{
    // Attached before the switch; the count of 1 below also shows that a single switch sends a
    // single signal.
    QSignalSpy changed(i18n_state().signals_object, &I18nSignals::language_changed);
    ASSERT_TRUE(set_language("ja"));
    EXPECT_EQ(current_language_code(), "ja");
    EXPECT_EQ(current_language_name(), "日本語");
    EXPECT_EQ(tr("Select All", "TextEditContextMenu"), "すべて選択");
    // A text without an entry comes back as it was given, so the interface shows the source and
    // not a blank.
    EXPECT_EQ(tr(QStringLiteral("Not in any file"), "TextEditContextMenu"), "Not in any file");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "ja");

    test::LogCapture log;
    // An unsupported code is refused before anything changes: the language stays Japanese and no
    // second signal is sent.
    EXPECT_FALSE(set_language("fr"));
    EXPECT_EQ(current_language_code(), "ja");
    EXPECT_EQ(changed.count(), 1);
    // Other lines may be logged at the same time, so only the matching ones are counted.
    const QStringList lines = log.text().split(QLatin1Char('\n')).filter(QStringLiteral("Unsupported language"));
    ASSERT_EQ(lines.size(), 1) << log.text().toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("WARN"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Unsupported language: fr"))) << lines[0].toStdString();
}

TEST_F(LanguageSwitch, AFileBesideTheProgramComesFirst)
{
    put_beside("ko", R"(<TS version="2.1" language="ko_KR"><context><name>TextEditContextMenu</name>
        <message><source>Copy</source><translation>COPY-KO</translation></message></context></TS>)");
    ASSERT_TRUE(set_language("ko"));
    // The made-up translation differs from any real one, which proves that the text came from this
    // file.
    EXPECT_EQ(tr("Copy", "TextEditContextMenu"), "COPY-KO");
}

TEST_F(LanguageSwitch, ABrokenFileLeavesTheInterfaceAsItWas)
{
    // The test starts from Chinese, not English, so that a fall back to the default language would
    // be noticed.
    ASSERT_TRUE(set_language("zh"));
    EXPECT_EQ(tr("Copy", "TextEditContextMenu"), "复制");
    QSignalSpy changed(i18n_state().signals_object, &I18nSignals::language_changed);
    // The text ends inside a message, so loading fails after the file has been opened.
    put_beside("ko", "<TS version=\"2.1\" language=\"ko_KR\"><context><name>X</name><message>");
    // A broken file beside the program makes the switch fail; the embedded Korean file is not used
    // in its place. The new translator may replace the old one only after it has loaded in full,
    // or the Chinese texts would be lost here.
    EXPECT_FALSE(set_language("ko"));
    EXPECT_EQ(current_language_code(), "zh");
    EXPECT_EQ(tr("Copy", "TextEditContextMenu"), "复制");
    EXPECT_EQ(changed.count(), 0);
}

// System locale: each case runs this binary again under the locale's environment.
TEST(SystemLanguage, FollowsTheLocaleOfTheEnvironment)
{
    // Hong Kong and Taiwan share the traditional Chinese file, mainland China gets "zh", and a
    // language without a translation gives English.
    const std::pair<const char*, const char*> cases[] = {
        {"zh_HK.UTF-8", "zh_TW"}, {"zh_TW.UTF-8", "zh_TW"}, {"zh_CN.UTF-8", "zh"},
        {"ja_JP.UTF-8", "ja"},    {"ko_KR.UTF-8", "ko"},    {"de_DE.UTF-8", "en"},
    };
    for (const auto& [lang, expected] : cases) {
        SCOPED_TRACE(lang);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These variables take precedence over LANG, so one inherited from the caller would hide
        // the locale under test.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.remove(name);
        env.insert("LANG", lang);
        // The child test runs only when this variable is set, and it compares its result with the
        // value.
        env.insert("VELQA_UI_EXPECTED_LANGUAGE", expected);
        child.setProcessEnvironment(env);
        // The filter selects only the child test, which keeps the new process from starting this
        // test again.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SystemLanguageChild.*"});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    }
}

TEST(SystemLanguageChild, FirstStartStoresTheDetectedLanguage)
{
    // In an ordinary run of the whole suite the variable is missing and the test skips itself, as
    // the locale is then unknown.
    const QString expected = qEnvironmentVariable("VELQA_UI_EXPECTED_LANGUAGE");
    if (expected.isEmpty())
        GTEST_SKIP() << "runs only under SystemLanguage";
    EXPECT_EQ(system_language_code(), expected);
    MemoryKitSettings settings;
    // The settings hold no language yet, so the detected one is both put into force and stored for
    // the next start.
    start_interface_language(&settings);
    EXPECT_EQ(settings.values.value(kLanguagePath).toString(), expected);
    EXPECT_EQ(current_language_code(), expected);

    MemoryKitSettings stored;
    stored.values[kLanguagePath] = "ko";
    // A stored choice wins over the locale and is not written again. The test leaves Korean in
    // force, which does no harm because this process ends right after it.
    start_interface_language(&stored);
    EXPECT_EQ(current_language_code(), "ko");
    EXPECT_EQ(stored.writes, 0);
}

} // namespace
} // namespace velqa
