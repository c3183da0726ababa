/*
 * Pins the system clipboard's content in one self-deleting object per key press, which running_pin
 * tracks so that a second press cancels instead of starting another. The constructor starts the
 * asynchronous read; its answer arrives in on_read(), which pins a picture or files at once, hands
 * a text on to be laid out, or turns to the history. Every outcome finishes in end(), which frees
 * the slot for the next press, says its message and schedules the deletion. A progress note
 * appears meanwhile if the work is slow.
 */
#include "clipboard/system_clipboard_pin.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/clipboard_pins.h"
#include "core/logger.h"
#include "platform/integration.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/toast.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace velqa::clipboard {

namespace {

const QString kSystemPinTag = QStringLiteral("Clipboard");
// A read quicker than this pins without a note; a longer one shows how far it has come.
constexpr int kNoteAfterMs = 300;
constexpr int kNoteStepMs = 250;

// Clears itself if the object is destroyed by other means than end(), for example with the
// application that is its parent.
QPointer<SystemClipboardPin> running_pin;

QString megabytes(std::uint64_t bytes)
{
    // Clamped before the cast: a count above the signed maximum would otherwise turn negative.
    return format_byte_size(qint64(std::min<std::uint64_t>(bytes, std::numeric_limits<qint64>::max())));
}

QString too_large(const ClipboardPinOffer& offer)
{
    if (offer.kind == ClipboardPinOffer::TextTooLarge)
        return velqa::tr("Text too large to pin: %1 (at most %2)", "MainApp")
            .arg(megabytes(offer.bytes), megabytes(pin_text_bytes()));
    // When the dimensions are known, the limit is told in megapixels at four bytes a pixel: a
    // limit of 400,000,000 bytes would read as 100 MP.
    if (offer.pixels.isValid())
        return velqa::tr("Picture too large to pin: %1 × %2 (at most %3 MP)", "MainApp")
            .arg(offer.pixels.width())
            .arg(offer.pixels.height())
            .arg(pin_image_bytes() / 4 / 1'000'000);
    return velqa::tr("Picture too large to pin: %1 (at most %2)", "MainApp")
        .arg(megabytes(offer.bytes), megabytes(pin_image_bytes()));
}

} // namespace

void SystemClipboardPin::start_or_cancel(std::optional<QPoint> position)
{
    if (running_pin) {
        running_pin->cancel();
        return;
    }
    // Nobody else deletes it: the application is its parent and end() calls deleteLater().
    running_pin = new SystemClipboardPin(position);
}

bool SystemClipboardPin::running()
{
    return !running_pin.isNull();
}

SystemClipboardPin::SystemClipboardPin(std::optional<QPoint> position)
    : QObject(QCoreApplication::instance()), position_(position)
{
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    const ClipboardPinKinds kinds{settings->pin_clipboard_image(), settings->pin_clipboard_text(),
                                  settings->pin_clipboard_file()};
    since_.start();
    read_ = new ClipboardPinRead(platform::integration().clipboard(), kinds, this);
    connect(read_, &ClipboardPinRead::finished, this, &SystemClipboardPin::on_read);
    note_timer_.setInterval(kNoteStepMs);
    connect(&note_timer_, &QTimer::timeout, this, &SystemClipboardPin::show_progress);
    // The object is the timer's context, so nothing fires after its destruction; ended_ covers the
    // gap between end() and the deferred delete. A slow read is noted at about 300 ms, then every
    // 250 ms.
    QTimer::singleShot(kNoteAfterMs, this, [this] {
        if (ended_)
            return;
        show_progress();
        note_timer_.start();
    });
}

SystemClipboardPin::~SystemClipboardPin()
{
    // Reached with a note only when end() had no message to show in it, or was never called.
    if (note_)
        note_->close();
}

void SystemClipboardPin::show_progress()
{
    QString text;
    // Layout comes after the read, so a set laying_out_ decides first. A total is shown only while
    // it exceeds what has arrived; without one the note gives the received count alone.
    if (laying_out_ > 0) {
        text = velqa::tr("Laying out %1 of text; press again to cancel", "MainApp").arg(megabytes(laying_out_));
    } else if (read_ && read_->announced() > read_->received()) {
        text = velqa::tr("Reading %1 of %2; press again to cancel", "MainApp")
                   .arg(megabytes(read_->received()), megabytes(read_->announced()));
    } else {
        text = velqa::tr("Reading %1; press again to cancel", "MainApp").arg(megabytes(read_ ? read_->received() : 0));
    }
    // note_ is a QPointer, so a toast deleted in the meantime is replaced by a new one.
    if (!note_)
        note_ = new Toast(text);
    else
        note_->set_text(text);
}

void SystemClipboardPin::cancel()
{
    log_info("钉住剪贴板已取消", kSystemPinTag);
    // Without a read the text is being laid out, and the pin can end at once.
    if (read_) {
        // The read ends soon; its Cancelled answer ends this.
        read_->cancel();
        return;
    }
    end(velqa::tr("Pinning the clipboard was cancelled", "MainApp"));
}

void SystemClipboardPin::on_read(const ClipboardPinOffer& offer)
{
    // This slot runs inside the reader's own signal, so the reader is deleted later, not here.
    // Clearing read_ also tells cancel() that the reading stage is over.
    read_->deleteLater();
    read_ = nullptr;
    switch (offer.kind) {
    case ClipboardPinOffer::Cancelled:
        end(velqa::tr("Pinning the clipboard was cancelled", "MainApp"));
        return;
    case ClipboardPinOffer::TextTooLarge:
    case ClipboardPinOffer::ImageTooLarge:
        log_info({"剪贴板内容太大，未钉住 ({bytes} 字节)", {{"bytes", QString::number(offer.bytes)}}}, kSystemPinTag);
        end(too_large(offer));
        return;
    case ClipboardPinOffer::Image:
        pin_image(offer.image, nullptr, position_);
        log_debug("已钉住系统剪贴板中的图片", kSystemPinTag);
        end({});
        return;
    case ClipboardPinOffer::Files: {
        const ToolSettingsManager* settings = ToolSettingsManager::instance();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QPoint centre = screen ? screen->geometry().center() : QPoint(100, 100);
        // If no file could be pinned the case breaks out, and the history is skipped for files, so
        // the user gets the closing message.
        if (pin_clipboard_files(offer.files, settings->pin_clipboard_image(), settings->pin_clipboard_file(),
                                position_.value_or(centre))) {
            end({});
            return;
        }
        break;
    }
    case ClipboardPinOffer::Text:
        // A text of nothing but white space counts as no text and goes on to the history.
        if (!offer.text.trimmed().isEmpty()) {
            // No end() here: the pin stays running, and can be cancelled, until the layout's
            // callback arrives.
            pin_text(offer.text, offer.html, offer.bytes);
            return;
        }
        break;
    case ClipboardPinOffer::Nothing:
        break;
    }
    // A clipboard without a picture, files or a text falls back to the history's newest picture
    // only: the hotkey pins pictures, and the history's texts and files have their own pins.
    if (offer.kind != ClipboardPinOffer::Files && ToolSettingsManager::instance()->pin_clipboard_image()) {
        pin_from_history();
        return;
    }
    end(velqa::tr("Nothing on the clipboard to pin", "MainApp"));
}

void SystemClipboardPin::pin_text(const QString& text, const QString& html, std::uint64_t bytes)
{
    // At least 1, because 0 means that no layout is under way.
    laying_out_ = std::max<std::uint64_t>(bytes, 1);
    // The callback may come after a cancel has ended and deleted this object, so it holds a
    // guarded pointer.
    const QPointer<SystemClipboardPin> self(this);
    start_text_pin(text, html, nullptr, position_, this, [self](PinWindow*) {
        log_debug("已钉住系统剪贴板中的文字", kSystemPinTag);
        if (self)
            self->end({});
    });
}

void SystemClipboardPin::pin_from_history()
{
    ClipboardManager* store = &ClipboardManager::instance();
    const std::optional<ClipboardItem> latest = latest_history_image(store);
    if (!latest) {
        log_debug("剪贴板和历史中都没有图片，钉图已跳过", kSystemPinTag);
        end(velqa::tr("Nothing on the clipboard to pin", "MainApp"));
        return;
    }
    if (!create_pin_from_clipboard_item(latest->id, store, nullptr, position_)) {
        end(velqa::tr("Nothing on the clipboard to pin", "MainApp"));
        return;
    }
    end(velqa::tr("Clipboard empty: pinned the newest history picture", "MainApp"));
}

void SystemClipboardPin::end(const QString& message)
{
    // A cancel during the layout ends the pin first; a callback before the deferred delete then
    // changes nothing.
    if (ended_)
        return;
    ended_ = true;
    // Ended is no longer running: a press before the deferred delete starts a new pin instead of
    // cancelling this finished one.
    if (running_pin == this)
        running_pin = nullptr;
    note_timer_.stop();
    // A message takes over the note already on screen, and letting go of note_ keeps the
    // destructor from closing it before it is read. Without a message note_ stays set and the
    // destructor closes it.
    if (!message.isEmpty()) {
        if (note_)
            note_->show_text(message);
        else
            show_toast(message);
        note_ = nullptr;
    }
    deleteLater();
}

} // namespace velqa::clipboard
