#pragma once
// Small widget helpers the capture windows and the kit share: which modal window blocks a
// widget, closing open popups before a capture, the widgets of a layout, and a readable text
// colour on a background. GUI thread only.

#include <QColor>
#include <QList>
#include <QRect>

class QLayout;
class QWidget;

namespace velqa {

// The visible modal top-level widget that blocks widget (null: any application-modal one), or
// null when none does. A dialog widget lies inside is never its own blocker.
QWidget* find_app_modal_window(QWidget* widget);
void close_active_popups();
// The widgets of the layout's items in order; spacers and nested layouts are skipped.
QList<QWidget*> layout_widgets(QLayout* layout);
// The contrast ratio of two opaque colours by their relative luminance (1 to 21), as readable
// text is measured.
double relative_luminance(const QColor& colour);
double contrast_ratio(const QColor& a, const QColor& b);
// Near-black or white by a fixed weighting of the channels (handle glyphs, code frames).
QColor contrast_text_color(const QColor& background);
// Near-black or white, whichever has the higher contrast ratio with the background.
QColor readable_text_color(const QColor& background);
// The united geometry of every screen; null without screens.
QRect virtual_desktop_geometry();

} // namespace velqa
