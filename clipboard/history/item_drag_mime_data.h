#pragma once
// What history items hand out when they are dragged out of the window or saved into a folder:
// the joined text, the HTML of a single rich text, the image of a single image item (decoded on
// a worker thread from the start) and files: the file items' own paths and one written file per
// text or image item, produced only when a target asks for files. GUI thread, except the image
// job.

#include "clipboard/clipboard_item.h"
#include "ui/drag_out_mime_data.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace velqa::clipboard {

// The stored bytes of an image id, or none; the store wrapper's. Called from the image job's
// worker thread too, so it must be safe there (the store wrapper serialises its requests).
using ImageBytesReader = std::function<std::optional<QByteArray>(const QString& image_id)>;

// "clipboard_<type>_<yyyyMMdd_HHmmss_><id>.<png|txt>"; the time part is left out when the item
// has no valid creation time. Also the name proposed when one item is saved through a dialog.
QString item_export_file_name(const ClipboardItem& item);
// The stored PNG of an image item in images_folder; empty without an image id or folder.
QString item_image_path(const ClipboardItem& item, const QString& images_folder);
// The store's bytes of the item's image; an empty answer counts as none.
std::optional<QByteArray> item_image_bytes(const ClipboardItem& item, const ImageBytesReader& read_bytes);
// Whether the item has anything to hand out: a non-empty text, a stored image (file or bytes),
// or file paths.
bool item_can_drag_out(const ClipboardItem& item, const QString& images_folder, const ImageBytesReader& read_bytes);

// The mode of the files a drag writes: readable by their owner only.
inline constexpr int kDraggedFileMode = 0600;
// The mode of the files a save into a folder writes: a new file's, the user's umask applied, as
// a text saved through the save dialog gets.
inline constexpr int kSavedFileMode = 0666;

class ItemDragMimeData : public DragOutMimeData {
  public:
    ItemDragMimeData(const QList<ClipboardItem>& items, const QString& images_folder, QString drag_folder,
                     ImageBytesReader read_bytes, int file_mode = kDraggedFileMode);

    static DragOutContent content(const QList<ClipboardItem>& items, const QString& images_folder,
                                  const ImageBytesReader& read_bytes, int file_mode = kDraggedFileMode);
};

} // namespace velqa::clipboard
