#pragma once
// How an item shows in one line: its title, its type's emoji, its time, and the paths a file or
// path item stands for. Runs on any thread but the title's fallback text is translated, so the
// history window and the manage dialog call it on the GUI thread.

#include "clipboard/clipboard_item.h"
#include "core/control_signs.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace velqa::clipboard {

// A list row lays out at most this many UTF-16 units of a text; a longer one ends in "…".
inline constexpr qsizetype kShownTextUnits = 4096;
// So a row reads one code point more than that of a text from the store: that many code points
// are at least kShownTextUnits + 1 units, which tells the row the text goes on.
inline constexpr qint64 kRowTextLength = kShownTextUnits + 1;

// The first n code points; a surrogate pair counts once. A short text comes back shared.
QString left_code_points(const QString& text, qsizetype n);

QString item_display_title(const ClipboardItem& item);
// The item as a list row holds it: a text's content and HTML cut to their first kRowTextLength
// code points, as the store reads rows, and then marked content_cut.
ClipboardItem shown_row(ClipboardItem item);
QString item_type_icon(const ClipboardItem& item);
// "HH:mm" today, "MM-dd" this year, "yyyy-MM-dd" before; empty for an invalid time.
QString format_item_time(const QDateTime& time);

// The non-empty paths of a file item, or the paths a "path" text lists; empty otherwise.
QStringList item_file_paths(const ClipboardItem& item);

} // namespace velqa::clipboard
