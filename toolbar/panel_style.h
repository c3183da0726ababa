#pragma once
// The style sheets every tool settings panel shares (buttons, labels, separators and the
// pill combo with its drop-down list), and the panel separator.

#include <QColor>
#include <QString>

class QFrame;

namespace velqa {

QString build_panel_style_sheet(bool with_combo, int combo_min_width, int combo_max_width);
QString combo_popup_style_sheet();
// "rgba(r, g, b, a)" with every component 0..255.
QString rgba_css(const QColor& color);
QFrame* make_panel_separator();

} // namespace velqa
