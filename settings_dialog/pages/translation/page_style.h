#pragma once
// Small drawing helpers shared by the translation page's painted widgets. GUI thread only.

#include "ui/ui_theme_tokens.h"

#include <QColor>
#include <QFont>

namespace velqa {

// The kit's interface font at a design pixel size, scaled by the dialog scale.
QFont page_font(int size, int weight);
// A colour token of the current theme.
QColor token_color(QString UIThemeTokens::*token);

} // namespace velqa
