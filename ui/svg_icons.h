#pragma once
// Resource paths (embedded ":/" first, else beside the program) and SVG icons rendered at the
// standard sizes, with both the file bytes and the finished icons cached for the process.
// GUI thread only.

#include <QIcon>
#include <QString>

namespace velqa {

QString resource_path(const QString& relative);
QString svg_path(const QString& name);
// Empty on failure (logged, not cached). size_hint counts only without a fixed size and when it
// is one of the standard sizes.
QIcon load_svg_icon(const QString& path, int fixed_size = 0, int size_hint = 0);
QIcon svg_icon(const QString& name, int fixed_size);
// The key under which load_svg_icon caches (path, fixed size, effective hint).
QString svg_icon_cache_key(const QString& path, int fixed_size, int size_hint);

} // namespace velqa
