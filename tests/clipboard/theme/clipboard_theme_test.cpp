// The built-in clipboard themes: the light defaults, the fields each theme sets or keeps, the
// lookup by id and the chip list.
#include "clipboard/theme/clipboard_theme.h"

#include <QColor>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstddef>

using namespace velqa::clipboard;

namespace {

// Fields the colour themes leave at the light defaults: text_disabled, success_text,
// error_border, warning, warning_background, success_alt, border_secondary.
constexpr std::size_t kKeptFields[] = {9, 19, 22, 23, 24, 25, 26};
constexpr std::size_t kSelectionField = 5;

bool is_kept_field(std::size_t field)
{
    for (std::size_t kept : kKeptFields)
        if (kept == field)
            return true;
    return false;
}

const Theme& builtin(const char* id)
{
    for (const auto& [name, theme] : builtin_themes())
        if (name == QLatin1String(id))
            return theme;
    ADD_FAILURE() << "no built-in theme " << id;
    static const Theme none;
    return none;
}

} // namespace

TEST(ClipboardTheme, BuiltInThemesComeInChipOrderKeyedByTheirName)
{
    const QStringList expected = {"light", "dark", "blue", "green", "pink", "purple", "orange"};
    const auto& themes = builtin_themes();
    ASSERT_EQ(themes.size(), std::size_t(expected.size()));
    const auto& presets = theme_presets();
    ASSERT_EQ(presets.size(), themes.size());
    for (std::size_t i = 0; i < themes.size(); ++i) {
        SCOPED_TRACE(expected[int(i)].toStdString());
        EXPECT_EQ(themes[i].first, expected[int(i)]);
        EXPECT_EQ(themes[i].second.name, expected[int(i)]);
        EXPECT_EQ(presets[i].id, expected[int(i)]);
        EXPECT_FALSE(themes[i].second.display_name.isEmpty());
        EXPECT_FALSE(themes[i].second.description.isEmpty());
    }
    EXPECT_EQ(builtin("light").display_name, QString::fromUtf8("浅色（默认）"));
    EXPECT_EQ(builtin("orange").description, QString::fromUtf8("充满活力的橙色主题"));
    EXPECT_EQ(presets[1].first, "#1D1F20");
    EXPECT_EQ(presets[6].second, "#F5C880");
}

TEST(ClipboardTheme, EveryColourIsAWellFormedColourText)
{
    const QRegularExpression hex("^#[0-9A-F]{6}$");
    const QRegularExpression rgba(R"(^rgba\((\d{1,3}), (\d{1,3}), (\d{1,3}), (0|1|0\.\d+)\)$)");
    for (const auto& [id, theme] : builtin_themes()) {
        for (std::size_t field = 0; field < kThemeColorFields.size(); ++field) {
            const QString& text = theme.colors.*kThemeColorFields[field];
            SCOPED_TRACE(id.toStdString() + " field " + std::to_string(field) + " " + text.toStdString());
            if (field != kSelectionField) {
                EXPECT_TRUE(hex.match(text).hasMatch());
                continue;
            }
            const auto match = rgba.match(text);
            ASSERT_TRUE(match.hasMatch());
            for (int channel = 1; channel <= 3; ++channel)
                EXPECT_LE(match.captured(channel).toInt(), 255);
        }
    }
}

TEST(ClipboardTheme, LightIsTheDefaultsAndColourThemesKeepTheUnsetFields)
{
    const ThemeColors defaults;
    EXPECT_EQ(builtin("light").colors, defaults);
    EXPECT_EQ(defaults.success_alt, "#4DAF50");
    EXPECT_EQ(defaults.border_secondary, defaults.border);
    EXPECT_EQ(defaults.accent_deep, defaults.text_accent);
    EXPECT_EQ(Theme{}.colors, defaults);

    for (const char* id : {"blue", "green", "pink", "purple", "orange"}) {
        const ThemeColors& colors = builtin(id).colors;
        for (std::size_t field = 0; field < kThemeColorFields.size(); ++field) {
            SCOPED_TRACE(std::string(id) + " field " + std::to_string(field));
            if (is_kept_field(field)) {
                EXPECT_EQ((colors.*kThemeColorFields[field]).toStdString(),
                          (defaults.*kThemeColorFields[field]).toStdString());
            }
        }
    }
}

// A value shifted by one field would land beside its place; these sit at the seams of the
// fields a colour theme sets (before and after the kept ones, and the last).
TEST(ClipboardTheme, ColoursLandInTheirFields)
{
    struct Case {
        const char* id;
        QString ThemeColors::*field;
        const char* value;
    };
    const Case cases[] = {
        {"blue", &ThemeColors::text_tertiary, "#607A90"},
        {"blue", &ThemeColors::text_accent, "#58738C"},
        {"green", &ThemeColors::success, "#66BB6A"},
        {"green", &ThemeColors::success_background, "#C8E6C9"},
        {"pink", &ThemeColors::error, "#F44336"},
        {"pink", &ThemeColors::error_background, "#FFCDD2"},
        {"purple", &ThemeColors::mark, "#7B1FA2"},
        {"purple", &ThemeColors::selection, "rgba(156, 39, 176, 0.50)"},
        {"orange", &ThemeColors::accent_deep, "#BF360C"},
        {"orange", &ThemeColors::divider, "#FFE0B2"},
        {"dark", &ThemeColors::text_disabled, "#555555"},
        {"dark", &ThemeColors::warning, "#FFA726"},
        {"dark", &ThemeColors::border_secondary, "#3E3E42"},
        {"dark", &ThemeColors::accent_deep, "#9CA2C5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ((builtin(c.id).colors.*c.field).toStdString(), c.value) << c.id;
}

TEST(ClipboardTheme, OnlyDarkHasADarkBackground)
{
    for (const auto& [id, theme] : builtin_themes())
        EXPECT_EQ(QColor(theme.colors.background).lightness() < 128, id == "dark") << id.toStdString();
}

TEST(ClipboardTheme, FindThemeMatchesTheIdExactly)
{
    const auto blue = find_theme("blue");
    ASSERT_TRUE(blue.has_value());
    EXPECT_EQ(*blue, builtin("blue"));
    for (const char* id : {"Dark", "dark ", "", "sepia"})
        EXPECT_FALSE(find_theme(id).has_value()) << '"' << id << '"';
}
