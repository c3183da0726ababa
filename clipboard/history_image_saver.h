#pragma once
// Saving an image item of the clipboard history to a file, from the history window's item menu
// and from the manage dialog's image form: the stored image is loaded, a name proposed, the
// target asked for with the program's save dialog (or the system one, when the user prefers it
// or asks for it) and the file written in the format its suffix or the chosen filter names.
// GUI thread.

#include "clipboard/clipboard_item.h"

#include <QImage>
#include <QString>

#include <optional>

class QWidget;

namespace velqa::clipboard {

class ClipboardManager;

// The filter of the system save dialog.
extern const char* const kSaveImageFilter;

// Asks for a target and writes the item's image; nothing for an item that is no image item
// with an image id. Failures are shown; success is silent.
void save_item_image_as(QWidget* parent, ClipboardManager& manager, const std::optional<ClipboardItem>& item);

// The stored image of an image item with an image id; a null image otherwise or when the bytes
// are missing or do not decode.
QImage load_item_image(ClipboardManager& manager, const std::optional<ClipboardItem>& item);

// "clipboard_image_<creation time yyyyMMdd_HHmmss>", or the item id when the time is unknown.
QString proposed_image_base_name(const ClipboardItem& item);

// The format, in upper case: the path's suffix, else the first "*.ext" of the filter, else PNG.
QString image_format_for_save(const QString& path, const QString& selected_filter);

// The file name's suffix from its last dot, dot included; empty for none and for a name whose
// only dots lead it (".png").
QString file_suffix(const QString& path);

} // namespace velqa::clipboard
