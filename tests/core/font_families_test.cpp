/*
 * Checks how a font family is chosen: the default of each interface language, the resolving of a
 * stored name, and the mapping of a name to a family installed here. Resolving keeps a name that
 * is a candidate and otherwise falls back to the language default. The candidates are
 * FONT_FAMILY_CHOICES, with the system family in front when it is new. Several results depend on
 * the fonts of the machine that runs the tests.
 */
#include "core/environment.h"
#include "core/global_constants.h"
#include "platform/base/font_families.h"
#include "tests/support/print_qstring.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

namespace velqa {
namespace {

TEST(FontFamilies, DefaultPerInterfaceLanguage)
{
    // Codes are compared with their case, so "JA" is not "ja" and gets the system family, just as
    // "ko" does.
    const std::pair<QString, QString> cases[] = {
        {"zh", "Microsoft YaHei UI"},
        {"zh_CN", "Microsoft YaHei UI"},
        {"zh_TW", "Microsoft JhengHei UI"},
        {"en", "Segoe UI"},
        {"ja", "Yu Gothic UI"},
        {"ko", system_default_font_family()},
        {"JA", system_default_font_family()},
    };
    for (const auto& [language, family] : cases) {
        SCOPED_TRACE(language.toStdString());
        EXPECT_EQ(default_font_family(language), family);
    }
    // Without a language: the current interface language ("ja" before any switch).
    EXPECT_EQ(default_font_family(), "Yu Gothic UI");
}

TEST(FontFamilies, ResolveKeepsCandidatesAndFallsBackToTheLanguageDefault)
{
    EXPECT_EQ(resolve_font_family("Arial", QString("ja")), "Arial");
    EXPECT_EQ(resolve_font_family("DejaVu Serif", QString("ja")), "Yu Gothic UI");
    EXPECT_EQ(resolve_font_family("arial", QString("en")), "Segoe UI"); // exact comparison
    // The installed counterpart of a candidate counts as that candidate.
    EXPECT_EQ(resolve_font_family("Noto Sans CJK SC", QString("en")), "Noto Sans CJK SC");
}

TEST(FontFamilies, CandidatesStartWithTheSystemFamilyWhenItIsNew)
{
    const QStringList candidates = font_family_candidates();
    const QString system_family = system_default_font_family();
    EXPECT_FALSE(system_family.isEmpty());
    EXPECT_EQ(system_family, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    // Stops the test before the next check, whose start index would be negative for a shorter
    // list. With one family in front the index is 1, otherwise 0.
    ASSERT_GE(candidates.size(), FONT_FAMILY_CHOICES.size());
    EXPECT_EQ(candidates.mid(candidates.size() - FONT_FAMILY_CHOICES.size()), FONT_FAMILY_CHOICES);
    if (candidates.size() > FONT_FAMILY_CHOICES.size()) {
        EXPECT_EQ(candidates.first(), system_family);
    }
}

TEST(FontFamilies, EveryChoiceMapsToAnInstalledFamily)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : FONT_FAMILY_CHOICES + QStringList{"Consolas", "Segoe UI Emoji", "Malgun Gothic"}) {
        SCOPED_TRACE(family.toStdString());
        EXPECT_TRUE(installed.contains(platform::installed_font_family(family)));
    }
    // A name without a known counterpart comes back unchanged, not empty.
    EXPECT_EQ(platform::installed_font_family("Some Unknown Face"), "Some Unknown Face");
}

} // namespace
} // namespace velqa
