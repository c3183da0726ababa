#pragma once
// What the history rows draw besides text: the content-type icon table, the process-wide cache
// of decoded thumbnails, the theme's colour texts read as colours, and the small text helpers
// the rows and the preview share. GUI thread only (the cache has no lock).

#include "clipboard/clipboard_item.h"

#include <QColor>
#include <QFontMetrics>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>

namespace velqa::clipboard {

// Height of a thumbnail row in line heights: "medium" 2, "large" 3, any other name 1.
int image_size_mode(const QString& name);
bool item_has_thumbnail(const ClipboardItem& item);
// The SVG file name under "svg/" for a content type and sub kind; Other gets the text icon.
QString item_type_icon(ContentKind content_type, const QString& sub_kind);
// The decoded "data:image…" thumbnail, kept among the 256 most recently used; a text that is not
// a usable data URL is remembered as empty. The pixmap may be null when the payload is no image.
std::optional<QPixmap> thumbnail_pixmap(const QString& thumbnail);
void clear_thumbnail_cache();
// "#RGB" or "#RRGGBB" with the given alpha; unreadable parts are 0.
QColor color_from_hex(QString text, int alpha);
// The colour of color_from_hex as a style sheet's "rgba(r, g, b, a)", a from 0 to 255.
QString rgba_text(const QString& hex, int alpha);
// "rgba(r, g, b, a)" with a from 0 to 1; anything else is black at alpha 40.
QColor color_from_rgba(const QString& text);
// One string per code point.
QStringList split_characters(const QString& text);
// metrics.elidedText(text, Qt::ElideRight, width), shaping only a prefix of a long text: one
// clearly wider than the width is cut at the same place, so only that much is measured.
QString elided_line(const QFontMetrics& metrics, const QString& text, int width);
// The name without a final ".exe" in any letter case, its control and direction characters
// written out (visible_file_name).
QString source_app_display_name(const QString& name);

} // namespace velqa::clipboard
