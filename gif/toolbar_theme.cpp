/*
 * Turns light-card style sheets into dark ones by text replacement, picks the icon loader by theme
 * and builds the controls' light sheet with scaled sizes.
 */
#include "gif/toolbar_theme.h"

#include "settings/appearance_settings.h"
#include "toolbar/panel_helpers.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

namespace velqa {

QString themed_toolbar_sheet(QString sheet)
{
    if (!panel_theme_dark())
        return sheet;
    // Only the colour prefix is matched, so the alpha stays: rgba(15,23,42,0.08) becomes
    // rgba(255,255,255,0.08). These matches are literal, and a rule spaced differently is not
    // touched by them.
    sheet.replace(QStringLiteral("rgba(15,23,42,"), QStringLiteral("rgba(255,255,255,"));
    sheet.replace(QStringLiteral("color: #596579;"), QStringLiteral("color: %1;").arg(panel_icon_color()));
    sheet.replace(QStringLiteral("color: #666;"), QStringLiteral("color: %1;").arg(panel_icon_color()));
    return themed_panel_sheet(sheet);
}

QIcon themed_toolbar_icon(const QString& name, int size)
{
    // The size reaches only the light branch.
    return panel_theme_dark() ? panel_svg_icon(svg_path(name)) : load_svg_icon(svg_path(name), size);
}

QString record_control_style_sheet()
{
    // Read at each call, so a sheet built earlier keeps the old colour.
    const QColor theme = AppearanceSettings::instance().theme_color;
    return QStringLiteral("\n        .QWidget, .QLabel { background: transparent; border: none; color: #2a3243; }\n"
                          "        QPushButton { border: none; border-radius: %1px;\n"
                          "                       color: #2a3243; font-size: %2px; padding: 0; }\n"
                          "        QPushButton:hover { background: rgba(0,0,0,0.06); }\n"
                          "        QPushButton:pressed { background: rgba(0,0,0,0.12); }\n"
                          "        QPushButton:checked { background: rgba(%3,%4,%5,0.3); }\n"
                          "        QPushButton:disabled { color: #9aa3b1; }\n    ")
        .arg(ui_px(9))
        .arg(ui_px(12))
        .arg(theme.red())
        .arg(theme.green())
        .arg(theme.blue());
}

} // namespace velqa
