#pragma once
// The colour text formats the magnifier offers for the colour under the pointer: the five
// built-in formats, the user's order and choice of them ("app/magnifier_color_formats", a JSON
// array of {"name", "enabled"}), and their rendering of a colour. Values only; any thread.

#include "settings/recognition_constants.h"

#include <QList>

namespace velqa {

class ToolSettingsManager;

// The five formats in built-in order, every one switched off.
const QList<ColorFormat>& builtin_color_formats();
// The built-in list with "RGB" and "HEX" switched on.
QList<ColorFormat> default_color_formats();
QList<ColorFormat> enabled_color_formats(const QList<ColorFormat>& formats);
// Known names once each, in the given order with the built-in patterns, then the missing
// built-in formats switched off; the first is switched on when none is.
QList<ColorFormat> normalize_color_formats(const QList<ColorFormat>& formats);
// The stored list, else the older single choice, else the defaults; null settings: the defaults.
QList<ColorFormat> load_color_formats(const ToolSettingsManager* settings);
void save_color_formats(ToolSettingsManager* settings, const QList<ColorFormat>& formats);
// The stored text of a list, exactly as it is written.
QString color_formats_text(const QList<ColorFormat>& formats);

} // namespace velqa
