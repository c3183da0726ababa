// The target-language table and the translation windows' style-template expansion.
#include "core/target_languages.h"
#include "translation_ui/dashboard_style.h"
#include "ui/color_text.h"
#include "ui/ui_scale_manager.h"

#include <QSet>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Checks two lookup tables through their public functions: the target-language list, which must be
// one shared object with unique codes, and the style templates, where expand_dashboard_style swaps
// @tokens for palette colours and scaled lengths. The style cases set the process-wide
// DialogScaleManager first, since the expansion takes its scale from there and not from an
// argument. The fixture supplies a palette of distinct colours and puts the scale back afterwards.
TEST(TargetLanguages, OneSharedTableOfDistinctUpperCaseCodes)
{
    const auto& languages = target_languages();
    EXPECT_EQ(&languages, &target_languages());
    ASSERT_FALSE(languages.empty());
    EXPECT_EQ(languages.front().first, "ZH");
    EXPECT_EQ(languages.back().first, "UK");
    QSet<QString> codes;
    QStringList hyphenated;
    for (const auto& [code, name] : languages) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(code, code.toUpper());
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(name.contains(QChar::ReplacementCharacter));
        codes.insert(code);
        if (code.contains('-'))
            hyphenated << code;
    }
    // A repeated code would collapse in the set and leave it smaller than the list.
    EXPECT_EQ(codes.size(), qsizetype(languages.size()));
    EXPECT_EQ(hyphenated, QStringList{"ZH-HANT"});
    EXPECT_EQ(languages[1].second, QString::fromUtf8("繁体中文"));
}

class DashboardStyle : public ::testing::Test {
  protected:
    // The scale outlives the test, so a 150 left behind would change lengths in later ones.
    void TearDown() override { DialogScaleManager::instance()->set_percent(100); }
    static DashboardPalette palette()
    {
        // No two fields share a value, so a token resolved to the wrong field shows in the output.
        DashboardPalette p;
        p.surface_strong = "#111111";
        p.accent_tint = "rgba(1, 2, 3, 0.1)";
        p.fill_hover = "#222222";
        p.text_2 = "#333333";
        p.text_3 = "#444444";
        p.on_accent = "#555555";
        p.accent = "#666666";
        p.danger = "#777777";
        p.field = "#888888";
        p.green = "#999999";
        p.fill = "#aaaaaa";
        p.text = "#bbbbbb";
        return p;
    }
};

TEST_F(DashboardStyle, TokensAreReplacedWholeAndLengthsScaled)
{
    struct Case {
        int percent;
        const char* source;
        const char* expected;
    };
    // At 150 percent 13 becomes 19.5 and then 20, and "@s4@s2" gives 6 and 3, hence "63". Longer
    // names must win over their prefixes: @accent_tint is not @accent plus "_tint". An @s without
    // digits stays as text, and a number too large to read counts as 0.
    const Case cases[] = {
        {100, "font-size: @s13px; border: @strokepx", "font-size: 13px; border: 1px"},
        {150, "font-size: @s13px; border: @strokepx", "font-size: 20px; border: 2px"},
        {150, "radius: @surface_radiuspx @control_radiuspx", "radius: 12px 9px"},
        {100, "background: @surface_strong", "background: #111111"},
        {100, "a: @accent_tint; b: @accent; c: @on_accent", "a: rgba(1, 2, 3, 0.1); b: #666666; c: #555555"},
        {100, "@fill_hover @fill @text_2 @text_3 @text", "#222222 #aaaaaa #333333 #444444 #bbbbbb"},
        {100, "@danger @field @green", "#777777 #888888 #999999"},
        {100, "@s alone, @sx, @s0px", "@s alone, @sx, 0px"},
        {100, "@s99999999999px", "0px"},
        {150, "@s4@s2", "63"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        DialogScaleManager::instance()->set_percent(c.percent);
        EXPECT_EQ(expand_dashboard_style(c.source, palette()), QString(c.expected));
    }
}

} // namespace
} // namespace velqa
