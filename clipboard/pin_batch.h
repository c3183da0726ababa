#pragma once
// A list of things to pin, opened in the background and pinned in list order: images decode on
// a private low-priority pool, texts render on the text pins' pool, a card of the files that are
// no images renders first. Each result waits in its slot until the ones before it are pinned; one
// slot is delivered per event-loop turn, each window 24 px right of and below the previous one.
// A small pin asks once per batch, and not at all when another batch's question is answered
// while this one is under way: that answer is this batch's too. The batch deletes itself when done. GUI thread, but for
// its pool's jobs.

#include "clipboard/clipboard_pins.h"
#include "pin/content/animation_source.h"
#include "pin/content/pin_file_card.h"
#include "pin/content/pin_first_copy.h"
#include "pin/content/pin_text_content.h"

#include <QObject>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <vector>

namespace velqa::clipboard {

// One opened piece or the card: the first member set counts.
struct PinOpened {
    std::optional<PinFileCard> file_card;
    QImage card_image;
    std::optional<AnimationSource> animation;
    std::unique_ptr<PinTextContent> text;
    QImage image;
    // The image at the size its pin first shows, made with it on the pool.
    QImage first_copy;
};

class PinBatch : public QObject {
    Q_OBJECT

  public:
    PinBatch(const QStringList& card_files, const QList<PinPiece>& pieces, bool collect_failed_files,
             QSize card_max_size, QPoint origin, bool quiet, const QString& empty_message, QObject* parent);
    ~PinBatch() override;

    static QSize card_limit(QPoint anchor);

  private:
    void open_card(const QStringList& files);
    void open_piece(int slot, const PinPiece& piece, bool formatting);
    void store(int slot, PinOpened opened);
    void schedule();
    void deliver();
    void finish();
    bool size_passes(QSize size);
    static std::optional<QSize> checked_size(const PinOpened& opened);
    bool waits_for_open_question(const PinOpened& opened);
    void take_answer(bool yes);
    int piece_index(int slot) const { return slot - (has_card_ ? 1 : 0); }

    QThreadPool pool_;
    QList<PinPiece> pieces_;
    std::vector<std::optional<PinOpened>> slots_;
    bool has_card_ = false;
    bool collect_failed_files_ = false;
    QSize card_max_size_;
    QPoint origin_;
    PinFirstView first_view_;
    bool quiet_ = false;
    QString empty_message_;
    int next_slot_ = 0;
    int created_ = 0;
    int duplicates_ = 0;
    bool drain_scheduled_ = false;
    bool small_answer_ = false;
    bool small_asked_ = false;
    bool asking_ = false;
    // A small piece waits for the answer of the question another batch has open.
    bool waiting_ = false;
    bool refused_ = false;
    QStringList failed_files_;
};

} // namespace velqa::clipboard
