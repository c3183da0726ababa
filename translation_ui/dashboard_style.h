#pragma once
// The translation windows' style sheets are templates: "@accent"-style tokens name palette
// colours and "@s<n>" an unscaled length. Expansion reads the dialog scale, so the GUI thread
// runs it whenever the theme or the scale is applied.

#include <QString>

namespace velqa {

struct DashboardPalette;

QString expand_dashboard_style(QString template_text, const DashboardPalette& palette);

} // namespace velqa
