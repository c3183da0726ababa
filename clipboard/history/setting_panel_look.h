#pragma once
// The look of the clipboard window's setting panel: its eleven colours derived from the window's
// theme and its filled style sheet.

#include "clipboard/theme/clipboard_theme.h"

#include <QColor>
#include <QString>

namespace velqa::clipboard {

struct PanelPalette {
    QColor ground;
    QColor border;
    QColor label;
    QColor text;
    QColor faint;
    QColor accent;
    QColor picked;
    QColor well;
    QColor raised;
    QColor slider_track;
    QColor knob_fill;
};

// A theme counts as light when its background's HSL lightness is at least 128.
PanelPalette panel_palette(const Theme& theme);
// The panel's style sheet for the theme, lengths at the current interface scale.
QString panel_style_sheet(const Theme& theme);
// c at alpha a (0..1).
QColor with_alpha(QColor c, double a);

} // namespace velqa::clipboard
