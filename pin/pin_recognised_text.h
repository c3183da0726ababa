#pragma once
// A pin's recognised text: its recognition (PinOCRManager, run once the pin opens and when asked),
// the selection over the recognised lines that takes the view's mouse and keys while the canvas
// is not annotating, copying the whole text, and "Pin as text", a text pin made from it beside the
// pin. Owned by its PinWindow, which hands it its recognition. GUI thread.

#include <QImage>
#include <QString>

#include <memory>

class QEvent;
class QKeyEvent;

namespace velqa {

class PinOCRManager;
class PinRecognisedTextHost;

class PinRecognisedText {
  public:
    PinRecognisedText(PinRecognisedTextHost& host, std::unique_ptr<PinOCRManager> ocr);
    ~PinRecognisedText();
    PinRecognisedText(const PinRecognisedText&) = delete;
    PinRecognisedText& operator=(const PinRecognisedText&) = delete;

    PinOCRManager* ocr_manager() const { return ocr_.get(); }
    // The image recognised: the pin's picture as it is turned and mirrored.
    QImage ocr_image() const;
    // The whole text copied, recognised first when nothing is loaded yet.
    void copy_all_text();
    // A text pin of the recognised text beside this pin, recognised first when needed.
    void pin_as_text();

    // The selection: the view's input while the canvas is not annotating, its copy and its text.
    bool filter_selection(QEvent* event);
    bool handle_selection_key(QKeyEvent* event);
    // Copies the selected text; false when nothing of it is selected.
    bool copy_selection();
    // Takes the selection away; false when nothing was selected.
    bool clear_selection();
    // The text selected on the pin; empty when none is.
    QString selected_text() const;
    // The recognised-text switch of image and text pins, and its pause while a thumbnail.
    void toggle_selection();
    void set_view_active(bool on);

    // The pin closes: a running recognition is let go.
    void shutdown();

  private:
    // The recognised text as the recognition window shows it (layout, spaces, punctuation).
    QString recognised_text() const;
    void open_text_pin();

    PinRecognisedTextHost& host_;
    std::unique_ptr<PinOCRManager> ocr_;
    bool text_request_pending_ = false;
};

} // namespace velqa
