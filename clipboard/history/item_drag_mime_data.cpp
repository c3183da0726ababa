/*
 * Turns history items into the content of a drag: text, HTML, an image, existing file paths, and
 * producers that write a file only when called with a target path. For images the stored PNG is
 * preferred, and the byte reader is asked only when that file is missing. The producers and the
 * image task hold their own copies of what they need, since they can run after the item list is
 * gone. item_can_drag_out() applies the same sources to tell beforehand whether an item has
 * anything to offer.
 */
#include "clipboard/history/item_drag_mime_data.h"

#include "clipboard/item_display.h"
#include "platform/base/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <future>

namespace velqa::clipboard {

namespace {

// History contents may be private: each file is new, with the mode asked for (a dragged one
// readable by its owner only), and never written through a link someone planted under its name.
bool write_all(const QString& path, const QByteArray& bytes, int mode)
{
    return platform::create_exclusive_file(path, bytes, mode);
}

// The stored PNG is copied byte for byte, not re-encoded; being a new file it carries the time
// of the drag, so a target sorting by date sees it as new.
bool produce_image_file(const QString& stored_png, const ClipboardItem& item, const ImageBytesReader& read_bytes,
                        const QString& target, int mode)
{
    // Once the stored file exists it is the only source: if it cannot be opened the result is
    // false, and the reader is not tried.
    if (!stored_png.isEmpty() && QFileInfo::exists(stored_png)) {
        QFile stored(stored_png);
        return stored.open(QIODevice::ReadOnly) && write_all(target, stored.readAll(), mode);
    }
    const std::optional<QByteArray> bytes = item_image_bytes(item, read_bytes);
    return bytes && write_all(target, *bytes, mode);
}

// Gives a null image when neither source yields a picture. It runs on a worker thread, so it works
// only on its arguments and touches no widgets.
QImage load_dragged_image(const QString& stored_png, const ClipboardItem& item, const ImageBytesReader& read_bytes)
{
    if (!stored_png.isEmpty() && QFileInfo::exists(stored_png))
        return QImage(stored_png);
    const std::optional<QByteArray> bytes = item_image_bytes(item, read_bytes);
    return bytes ? QImage::fromData(*bytes) : QImage();
}

} // namespace

// The time part brings its own trailing underscore, so an item with id 7 and no valid time becomes
// clipboard_<type>_7 plus the extension, without a doubled underscore. The id keeps items of the
// same second apart.
QString item_export_file_name(const ClipboardItem& item)
{
    const QString time =
        item.created_at.isValid() ? item.created_at.toString(QStringLiteral("yyyyMMdd_HHmmss_")) : QString();
    const QString extension = item.content_type == ContentKind::Image ? QStringLiteral("png") : QStringLiteral("txt");
    return QStringLiteral("clipboard_%1_%2%3.%4")
        .arg(stored_content_type(item), time, QString::number(item.id), extension);
}

// Only builds the path and does not check that the file exists: id "abc" in folder "images" gives
// images/abc.png. Without an id or a folder it is empty, which callers treat as no stored file.
QString item_image_path(const ClipboardItem& item, const QString& images_folder)
{
    if (!item.image_id || item.image_id->isEmpty() || images_folder.isEmpty())
        return {};
    return QDir(images_folder).filePath(*item.image_id + QStringLiteral(".png"));
}

// An absent reader, a missing id and empty bytes all come back as nullopt, so a value always holds
// at least one byte.
std::optional<QByteArray> item_image_bytes(const ClipboardItem& item, const ImageBytesReader& read_bytes)
{
    if (!item.image_id || item.image_id->isEmpty() || !read_bytes)
        return std::nullopt;
    std::optional<QByteArray> bytes = read_bytes(*item.image_id);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return bytes;
}

bool item_can_drag_out(const ClipboardItem& item, const QString& images_folder, const ImageBytesReader& read_bytes)
{
    if (item.content_type == ContentKind::Text)
        return !item.content.isEmpty();
    if (item.content_type == ContentKind::Image) {
        const QString stored = item_image_path(item, images_folder);
        // The reader is asked only if the stored file is missing. The bytes are not decoded, so
        // this says that data exists, not that it is a readable picture.
        return (!stored.isEmpty() && QFileInfo::exists(stored)) || item_image_bytes(item, read_bytes).has_value();
    }
    if (item.content_type == ContentKind::File)
        return !item_file_paths(item).isEmpty();
    return false;
}

DragOutContent ItemDragMimeData::content(const QList<ClipboardItem>& items, const QString& images_folder,
                                         const ImageBytesReader& read_bytes, int file_mode)
{
    DragOutContent out;
    QStringList texts;
    // Pointers into items, valid only during this call; anything that runs later must take a copy.
    QList<const ClipboardItem*> images;
    for (const ClipboardItem& item : items) {
        if (item.content_type == ContentKind::Text) {
            texts << item.content;
            out.file_producers.emplace_back(item_export_file_name(item),
                                            [text = item.content, file_mode](const QString& path) {
                                                return write_all(path, text.toUtf8(), file_mode);
                                            });
        } else if (item.content_type == ContentKind::Image) {
            images << &item;
            out.file_producers.emplace_back(
                item_export_file_name(item),
                [stored = item_image_path(item, images_folder), item, read_bytes, file_mode](const QString& path) {
                    return produce_image_file(stored, item, read_bytes, path, file_mode);
                });
        } else if (item.content_type == ContentKind::File) {
            // File items already exist on disk, so they add their paths and need no producer.
            out.files << item_file_paths(item);
        }
    }
    // Two text items "a" and "b" give "a", a line break and "b"; without text items the result is
    // empty.
    out.text = texts.join(QLatin1Char('\n'));
    // HTML is offered only for a lone text item, since with several it would cover just one of
    // them while the plain text covers all.
    if (items.size() == 1 && items[0].content_type == ContentKind::Text && items[0].html_content &&
        !items[0].html_content->isEmpty()) {
        // The HTML is already known, so the promise is fulfilled at once and its future is ready
        // from the start.
        std::promise<QString> html;
        html.set_value(*items[0].html_content);
        out.html = html.get_future().share();
    }
    // Exactly one image among the items is decoded in the background, whatever other kinds come
    // with it. std::async copies its arguments, so the task does not depend on items. The reader
    // may be called on that thread and must allow it. Dropping the last copy of this future waits
    // for the decoding to finish.
    if (images.size() == 1) {
        out.image = std::async(std::launch::async, load_dragged_image, item_image_path(*images[0], images_folder),
                               *images[0], read_bytes)
                        .share();
    }
    return out;
}

// content() runs before the base class is constructed, so it may use only its arguments and no
// state of this object.
ItemDragMimeData::ItemDragMimeData(const QList<ClipboardItem>& items, const QString& images_folder, QString drag_folder,
                                   ImageBytesReader read_bytes, int file_mode)
    : DragOutMimeData(content(items, images_folder, read_bytes, file_mode), std::move(drag_folder))
{
}

} // namespace velqa::clipboard
