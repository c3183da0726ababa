#pragma once
// The program's icon in the user's icon theme, where the applications menu looks it up by name.

#include <QString>

namespace velqa {

// Writes the drawing at drawing_path under icons (a hicolor theme folder) as scalable/apps/velqa.svg
// and as PNGs of the sizes menus pick; a set that already matches the drawing is left alone.
// True when files were written. Safe on any thread.
bool install_theme_icon(const QString& icons, const QString& drawing_path);

} // namespace velqa
