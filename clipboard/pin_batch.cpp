/*
 * Opens the pieces in parallel but pins them strictly in turn. The constructor starts one job per
 * slot; each result returns to the GUI thread through store(), which arms schedule(), and
 * deliver() takes only the slot at next_slot_, so a piece that opens early stays put until its
 * turn comes. Taking the last slot leads to finish(), which reports, hands on the files that
 * failed and deletes the batch. Counters and flags are touched on the GUI thread only, so they
 * need no lock.
 */
#include "clipboard/pin_batch.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/small_pin_question.h"
#include "core/logger.h"
#include "pin/content/text_pin_jobs.h"
#include "pin/pin_manager.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/toast.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <utility>

namespace velqa::clipboard {

namespace {

// Multiplied by the pins created, not by the slots passed: after two new pins and a duplicate the
// next window sits 48 px off the origin on both axes.
constexpr int kCascade = 24;

// Rounds to the nearest integer: 151 px at a device pixel ratio of 1.5 measure 100.67 and become
// 101.
QSize rounded_size(QSizeF size)
{
    return {static_cast<int>(std::lround(size.width())), static_cast<int>(std::lround(size.height()))};
}

// An id without bytes and bytes that do not decode both give a null image, which deliver() takes
// as a piece that could not be opened.
QImage decode_stored(const QString& image_id)
{
    const std::optional<QByteArray> bytes = ClipboardManager::instance().image_bytes(image_id);
    return bytes ? QImage::fromData(*bytes) : QImage();
}

PinOpened open_image_file(const QString& path)
{
    PinOpened opened;
    AnimationSource source = load_animation_source(path);
    if (source.animated) {
        opened.animation = std::move(source);
        return opened;
    }
    QImageReader reader(path);
    // Applies the orientation stored in the file, which the reader ignores by default; a rotated
    // photo would otherwise be pinned on its side.
    reader.setAutoTransform(true);
    opened.image = reader.read();
    return opened;
}

} // namespace

PinBatch::PinBatch(const QStringList& card_files, const QList<PinPiece>& pieces, bool collect_failed_files,
                   QSize card_max_size, QPoint origin, bool quiet, const QString& empty_message, QObject* parent)
    : QObject(parent), pieces_(pieces), has_card_(!card_files.isEmpty()), collect_failed_files_(collect_failed_files),
      card_max_size_(card_max_size), origin_(origin),
      first_view_(pin_first_view(origin, ToolSettingsManager::instance())), quiet_(quiet), empty_message_(empty_message)
{
    // A question answered while this batch is under way answers it too, whether or not its small
    // pieces have come up yet: they were sent before the answer.
    connect(&SmallPinQuestion::instance(), &SmallPinQuestion::answered, this, &PinBatch::take_answer);
    pool_.setThreadPriority(QThread::LowPriority);
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
    // A card takes slot 0 and shifts the pieces by one: with a card and three pieces there are
    // four slots, and piece 2 lands in slot 3. Sized before the first job starts, since store()
    // indexes it unchecked.
    slots_.resize(pieces_.size() + (has_card_ ? 1 : 0));
    if (has_card_)
        open_card(card_files);
    const bool formatting = ToolSettingsManager::instance()->pin_text_formatting();
    for (int j = 0; j < pieces_.size(); ++j)
        open_piece(j + (has_card_ ? 1 : 0), pieces_[j], formatting);
}

PinBatch::~PinBatch()
{
    // Clearing first drops the queued jobs, so the wait covers only those already running.
    pool_.clear();
    pool_.waitForDone();
}

QSize PinBatch::card_limit(QPoint anchor)
{
    QScreen* screen = QGuiApplication::screenAt(anchor);
    // A point in a gap between screens belongs to none, so the primary one stands in. A free area
    // of 1920 x 1040 allows a card of 960 x 520.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {960, 540};
    return rounded_size(QSizeF(screen->availableGeometry().size()) * 0.5);
}

void PinBatch::open_card(const QStringList& files)
{
    // The file icons come from the desktop's icon theme, which is read on the GUI thread only;
    // the page is rendered on the pool.
    auto card = std::make_shared<PinFileCard>(files, card_max_size_);
    card->load_icons();
    QPointer<PinBatch> self(this);
    pool_.start([self, card] {
        auto opened = std::make_shared<PinOpened>();
        opened->card_image = card->render(card->page_size(), 1.0);
        opened->file_card = *card;
        QMetaObject::invokeMethod(
            self.data(),
            [self, opened] {
                if (self)
                    self->store(0, std::move(*opened));
            },
            Qt::QueuedConnection);
    });
}

void PinBatch::open_piece(int slot, const PinPiece& piece, bool formatting)
{
    if (piece.kind == PinPiece::Text) {
        start_text_content_job(piece.value, piece.html, formatting, this,
                               [this, slot](std::unique_ptr<PinTextContent> content) {
                                   PinOpened opened;
                                   opened.text = std::move(content);
                                   store(slot, std::move(opened));
                               });
        return;
    }
    PinBatch* self = this;
    pool_.start([self, slot, piece, view = first_view_] {
        // PinOpened owns a unique_ptr and cannot be copied, so the job and the call it posts share
        // it through a shared_ptr.
        auto opened = std::make_shared<PinOpened>();
        if (piece.kind == PinPiece::StoredImage)
            opened->image = decode_stored(piece.value);
        else
            *opened = open_image_file(piece.value);
        opened->first_copy = pin_first_copy(opened->image, view);
        // The destructor waits for running jobs, so the batch is alive when this is posted; a
        // call posted to a batch deleted since is dropped by Qt.
        QMetaObject::invokeMethod(
            self, [self, slot, opened] { self->store(slot, std::move(*opened)); }, Qt::QueuedConnection);
    });
}

void PinBatch::store(int slot, PinOpened opened)
{
    slots_[slot] = std::move(opened);
    schedule();
}

void PinBatch::schedule()
{
    if (drain_scheduled_)
        return;
    drain_scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before deliver(), which arms the next turn through schedule() itself; cleared
        // afterwards, that request would be lost and filled slots would stay undelivered.
        drain_scheduled_ = false;
        deliver();
    });
}

// The size its check is made for: a still image's or an animation's first frame's; none for the
// rest, which pass without it.
std::optional<QSize> PinBatch::checked_size(const PinOpened& opened)
{
    if (opened.file_card || opened.text)
        return std::nullopt;
    if (opened.animation)
        return rounded_size(opened.animation->first_frame.deviceIndependentSize());
    if (opened.image.isNull())
        return std::nullopt;
    return rounded_size(opened.image.deviceIndependentSize());
}

// Tested before the slot is taken, so the piece stays in place and deliver() meets it again once
// take_answer() has cleared waiting_.
bool PinBatch::waits_for_open_question(const PinOpened& opened)
{
    const std::optional<QSize> size = checked_size(opened);
    SmallPinQuestion& question = SmallPinQuestion::instance();
    if (small_asked_ || !size || !is_pin_too_small(*size) || !question.is_open())
        return false;
    waiting_ = true;
    return true;
}

// The first answer counts. The batch that asks comes through here too, as ask() emits before it
// returns. A new turn is armed only if a piece was held back.
void PinBatch::take_answer(bool yes)
{
    if (small_asked_)
        return;
    small_answer_ = yes;
    small_asked_ = true;
    if (std::exchange(waiting_, false))
        schedule();
}

bool PinBatch::size_passes(QSize size)
{
    if (!is_pin_too_small(size))
        return true;
    if (!small_asked_) {
        // The modal question runs an event loop that goes on delivering results and timers;
        // asking_ makes deliver() return meanwhile, so no later piece overtakes this one.
        asking_ = true;
        small_answer_ = SmallPinQuestion::instance().ask(size);
        small_asked_ = true;
        asking_ = false;
    }
    if (!small_answer_)
        refused_ = true;
    return small_answer_;
}

void PinBatch::deliver()
{
    if (asking_ || waiting_)
        return;
    if (next_slot_ >= static_cast<int>(slots_.size()) || !slots_[next_slot_])
        return;
    // Another batch's question is open: its answer is this batch's too; the slot waits for it.
    if (waits_for_open_question(*slots_[next_slot_]))
        return;
    const int slot = next_slot_++;
    PinOpened opened = std::move(*slots_[slot]);
    slots_[slot].reset();
    PinManager* pins = PinManager::instance();
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    const QPoint at = origin_ + QPoint(kCascade * created_, kCascade * created_);
    PinWindow* existing = nullptr;
    if (opened.file_card)
        existing = pins->find_file_pin(opened.file_card->paths);
    else if (opened.animation)
        existing = pins->find_animation_pin(opened.animation->path);
    else if (opened.text)
        existing = pins->find_text_pin(opened.text->plain_text);
    else if (!opened.image.isNull())
        existing = pins->find_image_pin(opened.image);
    // Comes before the size check, so a small piece that is already pinned raises no question of
    // its own.
    if (existing) {
        pins->point_out_pin(existing);
        ++duplicates_;
    } else if (opened.file_card) {
        const QSize size = opened.file_card->page_size();
        pins->create_file_pin(*opened.file_card, pin_top_left(size, nullptr, at), settings, opened.card_image);
        ++created_;
    } else if (opened.animation) {
        const QImage& frame = opened.animation->first_frame;
        if (size_passes(*checked_size(opened))) {
            pins->create_animation_pin(std::move(*opened.animation), pin_top_left(frame.size(), nullptr, at), settings);
            ++created_;
        }
    } else if (opened.text) {
        const QPoint top_left = pin_top_left(opened.text->page_size, nullptr, at);
        pins->create_text_pin(std::move(opened.text), top_left, settings);
        ++created_;
    } else if (opened.image.isNull()) {
        // The piece did not decode. An image file that still exists is kept for the card finish()
        // makes; a stored image or a vanished file is passed over.
        const int piece = piece_index(slot);
        if (collect_failed_files_ && piece >= 0 && pieces_[piece].kind == PinPiece::ImageFile &&
            QFileInfo::exists(pieces_[piece].value))
            failed_files_ << pieces_[piece].value;
    } else if (size_passes(*checked_size(opened))) {
        pin_image_at(opened.image, nullptr, at, opened.first_copy);
        ++created_;
    }
    if (next_slot_ < static_cast<int>(slots_.size())) {
        // An empty slot needs no timer here: store() arms one when it is filled.
        if (slots_[next_slot_])
            schedule();
        return;
    }
    finish();
}

void PinBatch::finish()
{
    log_info(
        {"钉图批次完成: 新建 {created} 个，已有 {duplicates} 个", {{"created", created_}, {"duplicates", duplicates_}}},
        "Clipboard");
    // The image files that would not open get a card one step past the last new pin, 72 px off the
    // origin after three pins. That batch has no pieces and collects no failures, so it cannot
    // start another, and it hangs on the same parent because this one is about to go.
    if (!failed_files_.isEmpty()) {
        const QPoint next = origin_ + QPoint(kCascade * created_, kCascade * created_);
        new PinBatch(failed_files_, {}, false, card_max_size_, next, true, empty_message_, parent());
    }
    if (created_ == 0 && duplicates_ == 0 && failed_files_.isEmpty() && !quiet_ && !refused_)
        show_toast(empty_message_.isEmpty() ? velqa::tr("Nothing on the clipboard to pin", "MainApp") : empty_message_);
    deleteLater();
}

} // namespace velqa::clipboard
