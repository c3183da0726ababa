#pragma once
// Down-chevron arrow images for style sheets ("image: url(...)"): a V drawn in a colour and size,
// written once as a PNG and its double-resolution "@2x" companion into the program's cache
// folder and reused from there. GUI thread (QPainter on QImage; any thread would do).

#include <QString>

namespace velqa::clipboard {

// The folder the chevrons are cached in: "Cache/ui" in the program's per-user cache folder.
QString chevron_cache_dir();

// The 1x file name "chevron_<colour>_<w>x<h>.png": the colour text without one leading "#",
// its letter case kept.
QString chevron_file_name(const QString& color, int width, int height, bool double_size = false);

// The absolute path of the 1x PNG in folder (the cache folder when empty), drawing the 2x and
// then the 1x file when no 1x file exists yet. An existing file is used as it is. Empty when
// the folder cannot be made or a file cannot be written.
QString chevron_image_path(const QString& color, int width, int height, const QString& folder = {});

// Draws one chevron of width x height logical pixels at the scale and saves it to path (format
// from the suffix). The pen takes the colour text as given, "#" included.
bool write_chevron_png(const QString& path, const QString& color, int width, int height, int scale);

} // namespace velqa::clipboard
