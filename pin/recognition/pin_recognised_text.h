#pragma once
// A pin's recognised text: its recognition (PinOCRManager, run once the pin opens and when asked),
// the selection over the recognised lines that takes the view's mouse and keys while the canvas
// is not annotating, copying the whole text, and "Pin as text", a text pin made from it beside the
// pin by the pins' owner. Owned by its pin window, which hands it its recognition, over the pin's
// context. GUI thread.

#include "pin/pin_commands.h"

#include <QPoint>
#include <QString>

#include <memory>

class QEvent;
class QKeyEvent;

namespace velqa {

class PinContext;
class PinOCRManager;
class PinTextContent;
class ToolSettingsManager;

// What "Pin as text" asks of the pins' owner.
class TextPinMaker {
  public:
    // Points out the open text pin of this text; false when there is none.
    virtual bool point_out_text_pin(const QString& text) = 0;
    // A text pin of the content at position, zoomed to zoom once it shows.
    virtual void open_text_pin(std::unique_ptr<PinTextContent> content, QPoint position, double zoom,
                               ToolSettingsManager* settings) = 0;

  protected:
    ~TextPinMaker() = default;
};

class PinRecognisedText {
  public:
    PinRecognisedText(const PinContext& context, std::unique_ptr<PinOCRManager> ocr, TextPinMaker& text_pins);
    ~PinRecognisedText();
    // The rows of the recognised text: pin as text, the selection's switch, its copies.
    static std::span<const PinCommand> commands();
    PinRecognisedText(const PinRecognisedText&) = delete;
    PinRecognisedText& operator=(const PinRecognisedText&) = delete;

    // The whole text copied, recognised first when nothing is loaded yet.
    void copy_all_text();
    // A text pin of the recognised text beside this pin, recognised first when needed.
    void pin_as_text();

    // The selection (the recognition's): the view's input while the canvas is not annotating.
    bool filter_selection(QEvent* event);
    bool handle_selection_key(QKeyEvent* event);
    // The recognised-text switch of image and text pins.
    void toggle_selection();

    // The pin closes: a running recognition is let go.
    void shutdown();

  private:
    // The recognised text as the recognition window shows it (layout, spaces, punctuation).
    QString recognised_text() const;
    void open_text_pin();

    const PinContext& context_;
    std::unique_ptr<PinOCRManager> ocr_;
    TextPinMaker& text_pins_;
    bool text_request_pending_ = false;
};

} // namespace velqa
