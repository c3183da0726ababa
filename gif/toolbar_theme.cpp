#include "gif/toolbar_theme.h"

#include "toolbar/panel_helpers.h"
#include "ui/svg_icons.h"

namespace velqa {

QString themed_toolbar_sheet(QString sheet)
{
    if (!panel_theme_dark())
        return sheet;
    sheet.replace(QStringLiteral("rgba(15,23,42,"), QStringLiteral("rgba(255,255,255,"));
    sheet.replace(QStringLiteral("color: #596579;"), QStringLiteral("color: %1;").arg(panel_icon_color()));
    sheet.replace(QStringLiteral("color: #666;"), QStringLiteral("color: %1;").arg(panel_icon_color()));
    return themed_panel_sheet(sheet);
}

QIcon themed_toolbar_icon(const QString& name, int size)
{
    return panel_theme_dark() ? panel_svg_icon(svg_path(name)) : load_svg_icon(svg_path(name), size);
}

} // namespace velqa
