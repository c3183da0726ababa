#include "clipboard/theme/clipboard_theme.h"

#include <algorithm>
#include <initializer_list>

namespace velqa::clipboard {

namespace {

// The fields a colour theme leaves at the light defaults: text_disabled, success_text,
// error_border, warning, warning_background, success_alt and border_secondary.
constexpr std::array<std::size_t, 7> kKeptByColourThemes = {9, 19, 22, 23, 24, 25, 26};

// The other 21 fields, in field order: the ones a colour theme's list of colours fills.
constexpr std::array<QString ThemeColors::*, 21> colour_theme_fields()
{
    std::array<QString ThemeColors::*, 21> fields{};
    std::size_t next = 0;
    for (std::size_t field = 0; field < kThemeColorFields.size(); ++field)
        if (std::find(kKeptByColourThemes.begin(), kKeptByColourThemes.end(), field) == kKeptByColourThemes.end())
            fields[next++] = kThemeColorFields[field];
    return fields;
}

constexpr auto kColourThemeFields = colour_theme_fields();

template <std::size_t N>
ThemeColors colors_over_defaults(const std::array<QString ThemeColors::*, N>& fields,
                                 const std::array<const char*, N>& values)
{
    ThemeColors colors;
    for (std::size_t i = 0; i < N; ++i)
        colors.*fields[i] = QString::fromLatin1(values[i]);
    return colors;
}

std::pair<QString, Theme> theme_entry(const char* id, const char* display_name, const char* description,
                                      const ThemeColors& colors)
{
    Theme theme{QString::fromLatin1(id), QString::fromUtf8(display_name), colors, QString::fromUtf8(description)};
    return {theme.name, theme};
}

std::pair<QString, Theme> colour_theme(const char* id, const char* display_name, const char* description,
                                       const std::array<const char*, 21>& values)
{
    return theme_entry(id, display_name, description, colors_over_defaults(kColourThemeFields, values));
}

std::vector<std::pair<QString, Theme>> make_builtin_themes()
{
    std::vector<std::pair<QString, Theme>> themes;
    themes.push_back(theme_entry("light", "浅色（默认）", "Material Design 风格的浅色主题", ThemeColors{}));
    themes.push_back(theme_entry(
        "dark", "深色", "护眼深色主题，适合夜间使用",
        colors_over_defaults(kThemeColorFields,
                             {"#1E1E1E", "#3B3B3D", "#2D2D30", "#3E3E42", "#0B4B75", "rgba(0, 122, 204, 0.5)",
                              "#E0E0E0", "#AAAAAA", "#888888", "#555555", "#4FC3F7", "#3E3E42",
                              "#2D2D30", "#007ACC", "#007ACC", "#007ACC", "#005A9E", "#4CAF50",
                              "#1B5E20", "#388E3C", "#F44336", "#5D1A1A", "#E53935", "#FFA726",
                              "#663C00", "#4CAF50", "#3E3E42", "#9CA2C5"})));
    themes.push_back(colour_theme("blue", "海洋蓝", "清新的蓝色系主题",
                                  {"#EFF3F6", "#DDE6EC", "#D5E0E8", "#C8D6E0", "#AFC2D0", "rgba(111, 143, 171, 0.45)",
                                   "#283B4B", "#435D72", "#607A90", "#58738C", "#BCCBD6", "#D1DCE4",
                                   "#6F8FAB", "#58738C", "#6F8FAB", "#627F99", "#4CAF50", "#C8E6C9",
                                   "#F44336", "#FFCDD2", "#435D72"}));
    themes.push_back(colour_theme("green", "清新绿", "自然清新的绿色主题",
                                  {"#F1F8F4", "#DBF7DD", "#C8E6C9", "#A5D6A7", "#78CF7D", "rgba(76, 175, 80, 0.40)",
                                   "#1B5E20", "#388E3C", "#66BB6A", "#4CAF50", "#A5D6A7", "#C8E6C9",
                                   "#4CAF50", "#388E3C", "#4CAF50", "#388E3C", "#66BB6A", "#C8E6C9",
                                   "#F44336", "#FFCDD2", "#1B5E20"}));
    themes.push_back(colour_theme("pink", "樱花粉", "温柔的粉色系主题",
                                  {"#FFF0F5", "#FAD6E2", "#F8BBD0", "#F48FB1", "#EE5A8C", "rgba(203, 30, 99, 0.30)",
                                   "#880E4F", "#C2185B", "#E91E63", "#E91E63", "#F8BBD0", "#FCE4EC",
                                   "#E91E63", "#C2185B", "#E91E63", "#C2185B", "#4CAF50", "#C8E6C9",
                                   "#F44336", "#FFCDD2", "#880E4F"}));
    themes.push_back(colour_theme("purple", "优雅紫", "优雅的紫色系主题",
                                  {"#F3E5F5", "#E4BCEB", "#CE93D8", "#BA68C8", "#AD42C0", "rgba(156, 39, 176, 0.50)",
                                   "#4A148C", "#6A1B9A", "#8E24AA", "#9C27B0", "#CE93D8", "#E1BEE7",
                                   "#9C27B0", "#7B1FA2", "#9C27B0", "#7B1FA2", "#4CAF50", "#C8E6C9",
                                   "#F44336", "#FFCDD2", "#4A148C"}));
    themes.push_back(colour_theme("orange", "活力橙", "充满活力的橙色主题",
                                  {"#FFF3E0", "#FCD9A5", "#FFCC80", "#FFB74D", "#FCA31F", "rgba(255, 152, 0, 0.50)",
                                   "#E65100", "#F57C00", "#FF9800", "#FF9800", "#FFCC80", "#FFE0B2",
                                   "#FF9800", "#F57C00", "#FF9800", "#F57C00", "#4CAF50", "#C8E6C9",
                                   "#F44336", "#FFCDD2", "#BF360C"}));
    return themes;
}

std::vector<ThemePreset> make_theme_presets()
{
    std::vector<ThemePreset> presets;
    for (const auto& [id, first, second] : std::initializer_list<std::array<const char*, 3>>{
             {"light", "#DDE3E9", "#FFFFFF"},
             {"dark", "#1D1F20", "#1E1E1E"},
             {"blue", "#6F8FAB", "#B9CAD7"},
             {"green", "#4CAF50", "#B8F3BD"},
             {"pink", "#E91E63", "#FA9BBB"},
             {"purple", "#9C27B0", "#D471E4"},
             {"orange", "#FF9800", "#F5C880"},
         })
        presets.push_back({QString::fromLatin1(id), QString::fromLatin1(first), QString::fromLatin1(second)});
    return presets;
}

} // namespace

const std::vector<std::pair<QString, Theme>>& builtin_themes()
{
    static const std::vector<std::pair<QString, Theme>> themes = make_builtin_themes();
    return themes;
}

std::optional<Theme> find_theme(const QString& id)
{
    for (const auto& [name, theme] : builtin_themes())
        if (theme.name == id)
            return theme;
    return std::nullopt;
}

const std::vector<ThemePreset>& theme_presets()
{
    static const std::vector<ThemePreset> presets = make_theme_presets();
    return presets;
}

} // namespace velqa::clipboard
