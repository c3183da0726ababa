#pragma once
// The clipboard window's style sheets and derived colours: every function turns a theme (and for
// some the window transparency or a state flag) into the text its caller sets on the widget named
// in its comment. Lengths are scaled by the interface scale at the time of the call, so the
// window calls them again when the scale changes.

#include "clipboard/theme/clipboard_theme.h"

#include <QColor>
#include <QString>

namespace velqa::clipboard {

// "10px" for 10 at 100 %: the scaled length and "px".
QString px(double length);
// "#6F8FAB" gives "111, 143, 171"; three digits are doubled, unreadable pairs count as 0.
QString rgb_triplet(const QString& color);
// The alpha text of the window background for a transparency in percent: 20 gives "0.8".
QString window_alpha_text(int transparency);
QColor translucent_background(const Theme& theme, int transparency);
QColor divider_color(const Theme& theme);
QString divider_rgba(const Theme& theme);

// Flat push buttons of the window.
QString hover_button_style(const Theme& theme);
// The button that opens the setting panel; highlighted while its "panelOpen" property is true.
QString panel_button_style(const Theme& theme);
// Checkable tool buttons.
QString toggle_tool_button_style(const Theme& theme);
QString scroll_bar_style(const Theme& theme);
// The history list, with the scroll-bar sheet.
QString history_list_style(const Theme& theme, int transparency);
QString emoji_scroll_style(const Theme& theme);
// The frame "mainContainer" and the window's tool tips.
QString main_container_style(const Theme& theme, int transparency);
// The bars named "clipboardBar"; the window swaps the border side when it docks the group bar.
QString bar_style(const Theme& theme, int transparency);
QString secondary_bar_style(const Theme& theme, int transparency);
QString search_box_style(const Theme& theme, bool has_text);
QString menu_style(const Theme& theme);
QString quick_edit_style(const Theme& theme);
// The accent pill of the date filter.
QString pill_button_style(const Theme& theme);
// Bordered tool buttons (date shortcuts); the disabled state marks the current choice.
QString outlined_tool_button_style(const Theme& theme);
QString text_tool_button_style(const Theme& theme);
// The date filter's two date edits; chevron_path is the down-chevron image, empty for none.
QString date_edit_style(const Theme& theme, const QString& chevron_path);
QString calendar_style(const Theme& theme);

} // namespace velqa::clipboard
