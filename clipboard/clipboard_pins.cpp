/*
 * Turns images, texts, history items and files into pin windows. A single image or text goes
 * through pin_image or start_text_pin, which first look for an open pin of the same content and
 * point it out instead of making a second one. Lists are sorted into PinPiece entries and card
 * files and end in start_pin_batch, which hands them to a PinBatch. A single stored item is read
 * on a worker by read_stored_pin_item and comes back through a QFutureWatcher to pin_stored_item,
 * which picks the route by content kind. A true result can mean only that the request was dealt
 * with: the pin may come later, or the user may have declined it.
 */
#include "clipboard/clipboard_pins.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/item_display.h"
#include "clipboard/item_predicates.h"
#include "clipboard/pin_batch.h"
#include "clipboard/system_clipboard_pin.h"
#include "clipboard/text_file_preview.h"
#include "core/global_constants.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "pin/content/pin_text_content.h"
#include "pin/content/text_pin_jobs.h"
#include "pin/pin_manager.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/toast.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QUrl>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace velqa::clipboard {

namespace {

const QString kPinsTag = QStringLiteral("Clipboard");

// Only the part after the last dot counts, so "scan.tar.PNG" gives "png". Lower case is needed
// because the suffix sets below hold lower-case entries only.
QString last_suffix(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

QScreen* screen_of(const QWidget* parent)
{
    // A missing parent, or one without a screen, leads to the primary screen. That can be null as
    // well, so callers check the result.
    QScreen* screen = parent ? parent->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

QPoint centre_of(const QScreen* screen)
{
    if (!screen)
        return {100, 100};
    const QRect g = screen->geometry();
    // QRect::right() is left + width - 1, so a 1920 x 1080 screen at the origin gives (959, 539).
    // The sums are made in 64 bits because two large int coordinates could overflow before the
    // division.
    return {static_cast<int>((qint64(g.left()) + g.right()) / 2), static_cast<int>((qint64(g.top()) + g.bottom()) / 2)};
}

// False for a folder and for a path that does not exist.
bool is_regular_file(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile();
}

} // namespace

// Judges by name alone: the file is not opened and need not exist. The case of the suffix does not
// matter, as last_suffix lowers it.
bool is_image_file(const QString& path)
{
    static const QSet<QString> suffixes = {
        "bmp", "dib", "gif", "ico",  "cur", "jfif", "jpe",  "jpeg", "jpg", "pbm", "pgm",
        "png", "ppm", "svg", "svgz", "tif", "tiff", "wbmp", "webp", "xbm", "xpm",
    };
    return suffixes.contains(last_suffix(path));
}

// Takes a bare suffix, already in lower case and without its dot, as last_suffix returns it; "PNG"
// or ".png" would not match.
bool is_pin_image_suffix(const QString& suffix)
{
    static const QSet<QString> suffixes = {"png", "jpg",  "jpeg", "jpe",  "jfif", "bmp", "dib",
                                           "gif", "webp", "tif",  "tiff", "ico",  "svg"};
    return suffixes.contains(suffix);
}

bool is_pin_text_suffix(const QString& suffix)
{
    static const QSet<QString> suffixes = {"txt", "md", "markdown", "log", "csv", "json", "xml", "html", "htm"};
    return suffixes.contains(suffix);
}

QPoint pin_top_left(QSize size, const QWidget* parent, std::optional<QPoint> position)
{
    // A position can lie on no screen, for instance in the gap beside a smaller monitor. The
    // primary screen is used then, and the clamping below pulls the window onto it.
    QScreen* screen = position ? QGuiApplication::screenAt(*position) : nullptr;
    if (position && !screen)
        screen = QGuiApplication::primaryScreen();
    if (!position)
        screen = screen_of(parent);
    if (!screen)
        return {100, 100};
    const QRect g = screen->geometry();
    const QPoint centre =
        position.value_or(QPoint(g.left() + (g.right() - g.left() + 1) / 2, g.top() + (g.bottom() - g.top() + 1) / 2));
    // On a screen from 0 to 1919, a window 400 wide centred on 1900 would start at 1700 and is
    // held at 1919 - 400 = 1519. The left and top limits are applied last, so a window larger than
    // the screen starts at the screen's corner rather than beyond it.
    const int x = std::max(g.left(), std::min(centre.x() - size.width() / 2, g.right() - size.width()));
    const int y = std::max(g.top(), std::min(centre.y() - size.height() / 2, g.bottom() - size.height()));
    return {x, y};
}

// Makes the pin without looking for a duplicate or asking about a tiny size; pin_image does both
// before it calls this.
void pin_image_at(const QImage& image, QWidget* parent, std::optional<QPoint> position, const QImage& first_copy)
{
    PinManager::instance()->create_image_pin(image, first_copy, pin_top_left(image.size(), parent, position),
                                             ToolSettingsManager::instance());
    schedule_working_set_trim(1500);
}

// False only for a null image. Pointing out an open pin and a refused size question both count as
// handled, so a caller does not take them for a failure.
bool pin_image(const QImage& image, QWidget* parent, std::optional<QPoint> position)
{
    if (image.isNull())
        return false;
    PinManager* pins = PinManager::instance();
    if (PinWindow* existing = pins->find_image_pin(image)) {
        pins->point_out_pin(existing);
        return true;
    }
    // The size question is about what the user will see, so the pixels are divided by the device
    // pixel ratio: 300 pixels at a ratio of 1.5 are checked as 200.
    const QSizeF logical = image.deviceIndependentSize();
    const QSize size(static_cast<int>(std::lround(logical.width())), static_cast<int>(std::lround(logical.height())));
    if (is_pin_too_small(size) && !confirm_pin_size(size, parent))
        return true;
    pin_image_at(image, parent, position);
    return true;
}

bool create_pin_from_text(const QString& text, const QString& html, QWidget* parent, std::optional<QPoint> position)
{
    // The application object is the context, so the job does not depend on the parent window
    // staying open.
    return start_text_pin(text, html, parent, position, QCoreApplication::instance(), {});
}

// Empty text is refused like blank text, since all_of holds for an empty range. On a true result
// done may already have run, so a caller must have its state ready before the call.
bool start_text_pin(const QString& text, const QString& html, QWidget* parent, std::optional<QPoint> position,
                    QObject* context, const std::function<void(PinWindow*)>& done)
{
    // Looked at in place: a trimmed copy of a text of tens of megabytes only to see it is not
    // blank would double what its pin holds.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); }))
        return false;
    PinManager* pins = PinManager::instance();
    // The lookup gets the plain text only; the same text with different HTML still finds the open
    // pin.
    if (PinWindow* existing = pins->find_text_pin(text)) {
        pins->point_out_pin(existing);
        if (done)
            done(existing);
        return true;
    }
    // The parent may be destroyed while the text is being rendered. The pointer is null then, and
    // without a position the pin goes to the primary screen.
    QPointer<QWidget> owner(parent);
    start_text_content_job(text, html, ToolSettingsManager::instance()->pin_text_formatting(), context,
                           [owner, position, done](std::unique_ptr<PinTextContent> content) {
                               // The page size is known only after rendering, and it has to be
                               // read before content is moved into the new pin on the next
                               // statement.
                               const QPoint top_left = pin_top_left(content->page_size, owner.data(), position);
                               PinWindow* pin = PinManager::instance()->create_text_pin(
                                   std::move(content), top_left, ToolSettingsManager::instance());
                               if (done)
                                   done(pin);
                           });
    return true;
}

namespace {

// An item read for its pin, and its picture decoded, off the GUI thread: a text of tens of
// megabytes takes seconds to read out of the store and parse, a large picture to decode.
struct StoredPinItem {
    // Empty when the store gave no item for the id.
    std::optional<ClipboardItem> item;
    // Stays null for items that are not decoded here, as well as after a failure.
    QImage image;
    // Why a picture item gave no picture.
    std::optional<LogMessage> failure;
};

// Runs on a worker thread, so it touches no widget. What goes wrong is kept in the result and
// logged by pin_stored_item.
StoredPinItem read_stored_pin_item(ClipboardManager* store, qint64 item_id)
{
    StoredPinItem read;
    read.item = store->item(item_id);
    // Texts, files and path items need nothing beyond the item itself. Path items are left out
    // even when their content type is Image, because pin_stored_item sends them to pin_items.
    if (!read.item || read.item->content_type != ContentKind::Image || read.item->sub_kind == QStringView(kSubKindPath))
        return read;
    const QString image_id = read.item->image_id.value_or(QString());
    if (image_id.isEmpty()) {
        read.failure = LogMessage("无法创建钉图：图片 ID 为空");
        return read;
    }
    std::optional<QByteArray> bytes = store->image_bytes(image_id);
    if (!bytes || bytes->isEmpty()) {
        read.failure = LogMessage("无法创建钉图：图片数据加载失败 (image_id={image_id})", {{"image_id", image_id}});
        return read;
    }
    // No format is named, so Qt works it out from the data.
    read.image = QImage::fromData(*bytes);
    if (read.image.isNull())
        read.failure = LogMessage("无法创建钉图：图片解码失败");
    return read;
}

// Second half of create_pin_from_clipboard_item, run on the GUI thread with what the worker read.
void pin_stored_item(qint64 item_id, const StoredPinItem& read, QWidget* parent, std::optional<QPoint> position)
{
    const LogMessage not_image{"无法创建钉图：item_id={item_id} 不是图片", {{"item_id", QString::number(item_id)}}};
    if (!read.item) {
        log_error(not_image, kPinsTag);
        return;
    }
    const ClipboardItem& item = *read.item;
    // Has to come before the image branch: a path item of type Image was not decoded, and its null
    // picture would be reported as a failed decode.
    if (item.content_type == ContentKind::File || item.sub_kind == QStringView(kSubKindPath)) {
        pin_items({item}, parent, position);
        return;
    }
    if (item.content_type == ContentKind::Text) {
        create_pin_from_text(item.content, item.html_content.value_or(QString()), parent, position);
        return;
    }
    if (item.content_type != ContentKind::Image) {
        log_error(not_image, kPinsTag);
        return;
    }
    if (read.image.isNull()) {
        log_error(read.failure.value_or(LogMessage("无法创建钉图：图片解码失败")), kPinsTag);
        return;
    }
    if (pin_image(read.image, parent, position))
        log_debug({"从剪贴板创建钉图窗口成功 (item_id={item_id})", {{"item_id", QString::number(item_id)}}}, kPinsTag);
}

} // namespace

bool create_pin_from_clipboard_item(qint64 item_id, ClipboardManager* store, QWidget* parent,
                                    std::optional<QPoint> position)
{
    if (!store || !store->is_available()) {
        log_error({"无法创建钉图：item_id={item_id} 不是图片", {{"item_id", QString::number(item_id)}}}, kPinsTag);
        return false;
    }
    const QPointer<QWidget> owner(parent);
    // Owned by the application rather than by the parent, so closing the window during the read
    // does not lose the pin.
    auto* reading = new QFutureWatcher<StoredPinItem>(QCoreApplication::instance());
    // Connected before setFuture, so that the end of a very quick read cannot be missed. With the
    // watcher as context the lambda runs in the watcher's thread.
    QObject::connect(reading, &QFutureWatcherBase::finished, reading, [reading, item_id, owner, position] {
        // Deletion waits for the event loop, so the result can still be read on the next line.
        reading->deleteLater();
        pin_stored_item(item_id, reading->result(), owner.data(), position);
    });
    // The worker uses the store through a plain pointer, so the store has to outlive the read.
    reading->setFuture(QtConcurrent::run([store, item_id] { return read_stored_pin_item(store, item_id); }));
    return true;
}

// Sorts the items into pieces and card files, keeping their order within each list. An item that
// fits no branch, such as a blank text, is skipped without a message.
bool pin_items(const QList<ClipboardItem>& items, QWidget* parent, std::optional<QPoint> position)
{
    QList<PinPiece> pieces;
    QStringList card_files;
    for (const ClipboardItem& item : items) {
        // Tested before is_file_item, so an item with a stored picture is pinned from the store
        // even if it also counts as a file.
        if (item.content_type == ContentKind::Image && item.image_id && !item.image_id->isEmpty()) {
            pieces << PinPiece{PinPiece::StoredImage, *item.image_id, {}};
        } else if (is_file_item(item)) {
            // One item can hold several paths and is split path by path: two PNG files and a PDF
            // give two pieces and one card file.
            for (const QString& path : item_file_paths(item)) {
                if (is_image_file(path))
                    pieces << PinPiece{PinPiece::ImageFile, path, {}};
                else
                    card_files << path;
            }
        } else if (item.content_type == ContentKind::Text && !item.content.trimmed().isEmpty()) {
            // Trimming serves the blank test only; the text is pinned with its outer spaces.
            pieces << PinPiece{PinPiece::Text, item.content, item.html_content.value_or(QString())};
        }
    }
    const QPoint anchor = position.value_or(centre_of(screen_of(parent)));
    return start_pin_batch(card_files, pieces, true, anchor, parent, {});
}

bool start_pin_batch(const QStringList& card_files, const QList<PinPiece>& pieces, bool collect_failed_files,
                     QPoint anchor, QWidget* parent, const QString& empty_message)
{
    // Nothing to pin is the only case for false, and empty_message is not used for it.
    if (card_files.isEmpty() && pieces.isEmpty())
        return false;
    // Every piece but a text counts as an image; card files are not counted.
    const auto images = std::count_if(pieces.cbegin(), pieces.cend(),
                                      [](const PinPiece& piece) { return piece.kind != PinPiece::Text; });
    // Fifteen images start without a question, sixteen ask first. A refusal returns true, since
    // the request has been answered.
    if (images >= kManyPinsQuestion) {
        const QString text =
            tr("Pin %1 images at once? So many windows may slow the computer down.", "PinWindow").arg(images);
        if (!StandardDialog::askYesNo(parent, tr("Pin Many Images", "PinWindow"), text))
            return true;
    }
    // The batch belongs to the application and goes on without the parent, which serves only as
    // owner of the question.
    new PinBatch(card_files, pieces, collect_failed_files, PinBatch::card_limit(anchor), anchor, false, empty_message,
                 QCoreApplication::instance());
    return true;
}

std::optional<ClipboardItem> latest_history_image(ClipboardManager* store)
{
    if (!store || !ToolSettingsManager::instance()->clipboard_enabled() || !store->is_available())
        return std::nullopt;
    FilterRule images;
    images.kind = content_kind_name(ContentKind::Image);
    // A picture copied again keeps the time it was first stored and goes to the top of the
    // history with the time of the new copy, which is what makes it the newest.
    const auto copied_at = [](const ClipboardItem& item) {
        return item.updated_at.isValid() ? item.updated_at : item.created_at;
    };
    // The page puts the pinned rows first, the rest newest first: of pictures copied in the same
    // second, the one the history shows higher among the others is the newer.
    QList<ClipboardItem> rows = store->history_page(0, 50, std::nullopt, images, std::nullopt, std::nullopt, false);
    // The partition keeps the order within both groups: a pinned P followed by A and B becomes A,
    // B, P. The strict comparison in the loop then keeps the earlier row on a tie, so A wins over
    // B, and P wins only with a later time.
    std::stable_partition(rows.begin(), rows.end(), [](const ClipboardItem& item) { return !item.is_pinned; });
    std::optional<ClipboardItem> latest;
    for (const ClipboardItem& item : rows) {
        if (!item.image_id || item.image_id->isEmpty())
            continue;
        // The first row with an image id is taken even without a valid time; after that, a row
        // lacking one cannot replace it.
        if (!latest || (copied_at(item).isValid() && copied_at(item) > copied_at(*latest)))
            latest = item;
    }
    return latest;
}

bool pin_clipboard_files(const QStringList& paths, bool images_allowed, bool card_allowed, QPoint anchor)
{
    QList<PinPiece> pieces;
    QStringList card_files;
    for (const QString& path : paths) {
        // With images_allowed off, an image file goes to the card like any other file. With
        // card_allowed off, whatever is not pinned as an image is dropped.
        if (images_allowed && is_image_file(path))
            pieces << PinPiece{PinPiece::ImageFile, path, {}};
        else if (card_allowed)
            card_files << path;
    }
    if (!start_pin_batch(card_files, pieces, card_allowed, anchor, nullptr, {}))
        return false;
    log_debug({"已钉住剪贴板中的 {count} 个文件", {{"count", QString::number(paths.size())}}}, kPinsTag);
    return true;
}

QImage system_clipboard_image()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!mime)
        return {};
    QImage image;
    // PNG data is tried first. The clipboard's own conversion follows when there is none or it
    // does not decode, and the raw bitmap comes last.
    if (mime->hasFormat(QStringLiteral("image/png")))
        image = QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG");
    if (image.isNull())
        image = clipboard->image(QClipboard::Clipboard);
    // A copy this process made comes back as its own data, with the encoded bitmap only.
    if (image.isNull() && mime->hasFormat(QStringLiteral("image/bmp")))
        image = QImage::fromData(mime->data(QStringLiteral("image/bmp")), "BMP");
    return image;
}

bool pin_system_clipboard(std::optional<QPoint> position)
{
    SystemClipboardPin::start_or_cancel(position);
    return true;
}

// Reads the text files right here on the calling thread, up to max_text_bytes each, while images
// go to the batch as paths only.
bool pin_explorer_files(const QStringList& paths, QPoint anchor, int max_text_bytes)
{
    QList<PinPiece> pieces;
    const QString fallback = legacy_code_page(current_language_code());
    for (const QString& path : paths) {
        const QString suffix = last_suffix(path);
        // The suffix is tested first, so the disk is asked only about files whose name fits.
        if (is_pin_image_suffix(suffix) && is_regular_file(path)) {
            pieces << PinPiece{PinPiece::ImageFile, path, {}};
            continue;
        }
        if (!is_pin_text_suffix(suffix) || !is_regular_file(path))
            continue;
        std::optional<TextFilePreview> read = read_text_file_preview(path, fallback, max_text_bytes);
        if (!read || read->text.trimmed().isEmpty())
            continue;
        if (read->truncated) {
            const QString note = tr("[Only the first 64 KB of the file is shown]", "PinWindow");
            read->text += QStringLiteral("\n\n") + note;
            // The HTML form gets the note only if there is one; adding it to an empty string would
            // make the note the whole HTML of the piece. The note is escaped because a translation
            // may contain characters that HTML treats as markup.
            if (!read->html.isEmpty())
                read->html += QStringLiteral("<p>") + note.toHtmlEscaped() + QStringLiteral("</p>");
        }
        pieces << PinPiece{PinPiece::Text, read->text, read->html};
    }
    const QString empty = tr("None of the selected files could be pinned", "PinWindow");
    // Caught before start_pin_batch, which would return false for an empty list without telling
    // the user.
    if (pieces.isEmpty()) {
        show_toast(empty);
        return false;
    }
    log_debug({"已钉住资源管理器传来的 {count} 个文件", {{"count", QString::number(pieces.size())}}}, kPinsTag);
    return start_pin_batch({}, pieces, false, anchor, nullptr, empty);
}

} // namespace velqa::clipboard
