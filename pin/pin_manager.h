#pragma once
// The process-wide owner of the pin windows: every pin is made through it, it keeps them in
// creation order and acts on all of them at once (close, hide and show in their z-order, centre,
// refresh, save into a folder). Before pinning, a caller can ask whether the same content is
// already pinned and point that pin out instead. GUI thread.

#include "pin/recognition/pin_recognised_text.h"
#include "ui/kit/pin_size_question.h"

#include <QGraphicsItem>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <utility>

class QWidget;

namespace velqa {

class PinSaveAll;
class PinTextContent;
class PinFileCard;
class PinWindow;
class ToolSettingsManager;
struct AnimationSource;

// The top-left that centres an image on the available area of the screen under the pointer.
QPoint centred_on_pointer_screen(QSize size);

// "%1_%2.png" with a running number of at least three digits.
QString pin_save_file_name(const QString& prefix, int number);

class PinManager : public QObject, public TextPinMaker {
    Q_OBJECT

  public:
    static PinManager* instance();

    PinWindow* create_pin(const QImage& image, QPoint position, ToolSettingsManager* settings,
                          const QList<QGraphicsItem*>& items = {}, std::optional<QPoint> items_origin = {},
                          std::optional<int> next_number = {});
    // An image decoded off the GUI thread with the copy it first shows (see pin/content/pin_first_copy.h).
    PinWindow* create_image_pin(const QImage& image, const QImage& first_copy, QPoint position,
                                ToolSettingsManager* settings);
    // A file's image pinned at the pointer's screen; null when the file is no readable image.
    PinWindow* create_file_image_pin(const QString& path, ToolSettingsManager* settings);

    // A pin of the card's files; without an image the card renders its first page itself.
    PinWindow* create_file_pin(const PinFileCard& card, QPoint position, ToolSettingsManager* settings,
                               const QImage& image = {});

    PinWindow* find_image_pin(const QImage& image) const;
    // A text pin from a finished content job (see pin/content/text_pin_jobs.h), at a position.
    PinWindow* create_text_pin(std::unique_ptr<PinTextContent> content, QPoint position, ToolSettingsManager* settings);
    PinWindow* find_text_pin(const QString& plain_text) const;
    // "Pin as text": the text pin of the same text pointed out, or a new one shown at its zoom.
    bool point_out_text_pin(const QString& text) override;
    void open_text_pin(std::unique_ptr<PinTextContent> content, QPoint position, double zoom,
                       ToolSettingsManager* settings) override;
    // An animated pin made from the source's first frame, playing it.
    PinWindow* create_animation_pin(AnimationSource source, QPoint position, ToolSettingsManager* settings);
    // The animated pin of the file the user pinned (not of its private copy).
    PinWindow* find_animation_pin(const QString& path) const;
    // A file pin of the same paths in the same order.
    PinWindow* find_file_pin(const QList<QString>& paths) const;
    bool point_out_pin(PinWindow* pin);

    QList<PinWindow*> live_pins() const;
    int count() const { return static_cast<int>(pins_.size()); }
    bool all_hidden() const { return all_hidden_; }

    // Closes every pin in one pass: pin_closed is not emitted for them, all_pins_closed once.
    void close_all();
    // The pins' part of the process's end (PinWindow::end_with_program): every pin's work stops
    // and the list empties, with nothing of a live session after it (no announcement, no trim).
    void end_all_with_program();
    void set_all_hidden(bool hide);
    void center_all_on_screen();
    // Thumbnail mode on or off for every pin not yet in that mode.
    void set_all_thumbnail(bool on);
    void refresh_all_appearance();
    // Writes every pin into the folder (made when missing) and returns (saved, failed) once all
    // are written; the encoding runs on several threads.
    std::pair<int, int> save_all_to_directory(const QString& folder, const QString& prefix);
    // The same, returning at once: the job reports its progress and its counts on the GUI
    // thread and deletes itself once finished.
    PinSaveAll* start_save_all(const QString& folder, const QString& prefix);

    void set_capture_window(QWidget* window);
    void clear_capture_window();
    bool has_capture_window() const { return !capture_window_.isNull(); }

  signals:
    void pin_created(PinWindow* pin);
    void pin_closed(PinWindow* pin);
    void all_pins_closed();
    void all_hidden_changed(bool hidden);

  private:
    PinManager();
    void on_pin_closed(PinWindow* pin);
    // Empties the list, then ends each pin that was in it with end; how many there were.
    int end_every_pin(void (PinWindow::*end)());
    bool point_out_repeats() const;
    std::unique_ptr<PinSaveAll> make_save_all(const QString& folder, const QString& prefix);

    QList<QPointer<PinWindow>> pins_;
    QPointer<QWidget> capture_window_;
    bool all_hidden_ = false;
    QList<QPointer<PinWindow>> hidden_order_;
};

} // namespace velqa
