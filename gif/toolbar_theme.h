#pragma once
// The recorder's and the playback toolbars' ink on the theme's card: their style sheets and SVG
// icons are written for the light card and turned into the dark card's ink when the dark theme
// is on, the way the annotation panels beside them are.

#include <QIcon>
#include <QString>

namespace velqa {

// A style sheet of the toolbars, its slate ink and hover tints made light on the dark card.
QString themed_toolbar_sheet(QString sheet);
// An icon of the toolbar SVG set at size pixels, its ink recoloured on the dark card.
QIcon themed_toolbar_icon(const QString& name, int size);
// The light card's sheet of the recording and the playback toolbars' controls, in the theme's
// colour for a checked button.
QString record_control_style_sheet();

} // namespace velqa
