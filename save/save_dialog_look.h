#pragma once
// The save dialog's look: the settings panel's style sheet filled from the theme's colours, the
// two icons painted in code (the lock of the aspect ratio and the "+" of the path tags), and the
// warning colour the panel and the folder chips share.
// GUI thread only.

#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>

class QPainter;

namespace velqa {

struct UIThemeTokens;

// A size × size icon (device pixels follow the application's ratio) painted by paint(painter, size).
// The lock and the "+" are 16 dialog pixels, so they stay sharp at every dialog scale.
QIcon painted_icon(int size, const std::function<void(QPainter&, double)>& paint);
QIcon plus_icon(const QColor& color);
QIcon lock_icon(const QColor& color, bool locked);

// "#E2A447" in the dark theme, "#D08A1E" in the light one.
QString save_warning_color(const UIThemeTokens& tokens);
QString save_panel_style_sheet(const UIThemeTokens& tokens);

} // namespace velqa
