#pragma once
// The colour theme of the clipboard history window and everything drawn inside it, and the
// seven built-in themes. A plain value: every widget that paints with a theme keeps its own copy.

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace velqa::clipboard {

// Each text is "#RRGGBB", except selection, which is the CSS form "rgba(r, g, b, a)". The
// defaults are the light theme.
struct ThemeColors {
    QString background = QStringLiteral("#FFFFFF");
    QString background_secondary = QStringLiteral("#E0EAF0");
    QString background_tertiary = QStringLiteral("#F5F6F8");
    QString hover = QStringLiteral("#F0F0F0");
    QString selected = QStringLiteral("#DCE6ED");
    QString selection = QStringLiteral("rgba(111, 143, 171, 0.45)");
    QString text_primary = QStringLiteral("#333333");
    QString text_secondary = QStringLiteral("#666666");
    QString text_tertiary = QStringLiteral("#999999");
    QString text_disabled = QStringLiteral("#CCCCCC");
    QString text_accent = QStringLiteral("#58738C");
    QString border = QStringLiteral("#E0E0E0");
    QString divider = QStringLiteral("#E8E8E8");
    QString border_focus = QStringLiteral("#6F8FAB");
    QString mark = QStringLiteral("#6F8FAB");
    QString accent = QStringLiteral("#6F8FAB");
    QString accent_hover = QStringLiteral("#627F99");
    QString success = QStringLiteral("#4CAF50");
    QString success_background = QStringLiteral("#E8F5E9");
    QString success_text = QStringLiteral("#388E3C");
    QString error = QStringLiteral("#F44336");
    QString error_background = QStringLiteral("#FFEBEE");
    QString error_border = QStringLiteral("#FFCDD2");
    QString warning = QStringLiteral("#FF9800");
    QString warning_background = QStringLiteral("#FFF3E0");
    QString success_alt = QStringLiteral("#4DAF50");
    QString border_secondary = QStringLiteral("#E0E0E0");
    QString accent_deep = QStringLiteral("#58738C");

    bool operator==(const ThemeColors&) const = default;
};

// The 28 fields in their order, for code that walks all of them.
inline constexpr std::array<QString ThemeColors::*, 28> kThemeColorFields = {
    &ThemeColors::background,
    &ThemeColors::background_secondary,
    &ThemeColors::background_tertiary,
    &ThemeColors::hover,
    &ThemeColors::selected,
    &ThemeColors::selection,
    &ThemeColors::text_primary,
    &ThemeColors::text_secondary,
    &ThemeColors::text_tertiary,
    &ThemeColors::text_disabled,
    &ThemeColors::text_accent,
    &ThemeColors::border,
    &ThemeColors::divider,
    &ThemeColors::border_focus,
    &ThemeColors::mark,
    &ThemeColors::accent,
    &ThemeColors::accent_hover,
    &ThemeColors::success,
    &ThemeColors::success_background,
    &ThemeColors::success_text,
    &ThemeColors::error,
    &ThemeColors::error_background,
    &ThemeColors::error_border,
    &ThemeColors::warning,
    &ThemeColors::warning_background,
    &ThemeColors::success_alt,
    &ThemeColors::border_secondary,
    &ThemeColors::accent_deep,
};

struct Theme {
    QString name; // the id stored in "clipboard/theme"; compared case-sensitively
    QString display_name;
    ThemeColors colors;
    QString description;

    bool operator==(const Theme&) const = default;
};

// The two colours of a theme's chip in the setting panel.
struct ThemePreset {
    QString id;
    QString first;
    QString second;
};

// The built-in themes in chip order, built on first use and kept for the process's life.
const std::vector<std::pair<QString, Theme>>& builtin_themes();
// The first built-in theme whose name equals id exactly.
std::optional<Theme> find_theme(const QString& id);
// One chip per built-in theme, in the same order.
const std::vector<ThemePreset>& theme_presets();

} // namespace velqa::clipboard
