#pragma once
// Pin windows made from clipboard content: one history item, several marked items, whatever the
// system clipboard holds (the newest history image as fallback), and files handed over on the
// command line. Single images and texts pin at once; lists go through a pin batch, which decodes
// in the background and pins strictly in list order, 24 px apart. GUI thread.

#include "clipboard/clipboard_item.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace velqa {
class PinWindow;
}

namespace velqa::clipboard {

class ClipboardManager;

// One thing a batch pins.
struct PinPiece {
    enum Kind { ImageFile = 0, StoredImage = 1, Text = 2 };
    Kind kind = ImageFile;
    QString value; // the file path, the store's image id, or the text
    QString html;  // for a text, its HTML form (may be empty)
};

inline constexpr int kManyPinsQuestion = 16;
inline constexpr int kExplorerTextBytes = 65536;

// The 21 suffixes of image files among history items and clipboard files.
bool is_image_file(const QString& path);
// The 13 image and 9 text suffixes a pin is made from when files are handed over.
bool is_pin_image_suffix(const QString& suffix);
bool is_pin_text_suffix(const QString& suffix);

// The top-left that centres a window of size at position (the screen's centre without one),
// kept on that screen's full geometry; (100, 100) without any screen.
QPoint pin_top_left(QSize size, const QWidget* parent, std::optional<QPoint> position);

// The item is read (its picture decoded) on a worker and pinned once it is: false only without a
// store; an item that is gone or cannot be pinned is logged then.
bool create_pin_from_clipboard_item(qint64 item_id, ClipboardManager* store, QWidget* parent,
                                    std::optional<QPoint> position);
// False only for blank text; the pin comes once the text is rendered.
bool create_pin_from_text(const QString& text, const QString& html, QWidget* parent, std::optional<QPoint> position);
// create_pin_from_text, made only while context lives; done gets the new pin, or the open pin of
// the same text pointed out instead (at once then).
bool start_text_pin(const QString& text, const QString& html, QWidget* parent, std::optional<QPoint> position,
                    QObject* context, const std::function<void(PinWindow*)>& done);
bool pin_items(const QList<ClipboardItem>& items, QWidget* parent, std::optional<QPoint> position);
// Starts the pin of what the system clipboard holds (system_clipboard_pin.h), which tells its own
// outcome, or cancels the one running; true.
bool pin_system_clipboard(std::optional<QPoint> position);
// The image the system clipboard holds; null when none. An image this process copied comes back
// as its own encoded data only, which is decoded too.
QImage system_clipboard_image();
bool pin_explorer_files(const QStringList& paths, QPoint anchor, int max_text_bytes);
bool pin_clipboard_files(const QStringList& paths, bool images_allowed, bool card_allowed, QPoint anchor);
bool pin_image(const QImage& image, QWidget* parent, std::optional<QPoint> position);
// first_copy: the image at the size its pin first shows, when it was decoded with it (pin/content/pin_first_copy.h).
void pin_image_at(const QImage& image, QWidget* parent, std::optional<QPoint> position, const QImage& first_copy = {});
bool start_pin_batch(const QStringList& card_files, const QList<PinPiece>& pieces, bool collect_failed_files,
                     QPoint anchor, QWidget* parent, const QString& empty_message);
// The picture of the first history page copied last, when monitoring is on and a store is open.
std::optional<ClipboardItem> latest_history_image(ClipboardManager* store);

} // namespace velqa::clipboard
