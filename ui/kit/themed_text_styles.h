#pragma once
// Text styles that follow the light or dark theme, and the menu style of the settings windows
// and the dialogs built like them. A styled widget remembers its style, so a theme change
// re-applies it. Lengths go through the dialog scale. GUI thread only.

#include <QString>

class QWidget;

namespace velqa {

// The colours of the settings pages and menus in the current theme.
struct SettingsPalette {
    QString text_primary;
    QString text_secondary;
    QString window_background;
    QString page_overlay;
    QString menu_surface;
    QString menu_border;
    QString menu_selection;
};
const SettingsPalette& settings_palette();

// caption: the secondary colour and no weight; otherwise the primary colour, bold giving 600.
void apply_text_style(QWidget* widget, int size, bool bold, const QString& extra, bool caption);
// Runs apply_text_style again on a widget that was styled by it, with the current theme's colours.
void reapply_text_style(QWidget* widget);
// The same on root and every descendant.
void reapply_text_styles(QWidget* root);
QString settings_menu_style_sheet();

} // namespace velqa
