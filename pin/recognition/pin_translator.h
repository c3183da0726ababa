#pragma once
// A pin's side of translation in the translation window: the text it hands over (typed text,
// the recognised layout, or recognition first with the window waiting), the window's place
// beside the pin and the options of the request. Owned by the pin's translation. GUI thread.

#include "recognition/ocr_text_layout.h"

#include <QPoint>
#include <QString>
#include <QVariantMap>

class QWidget;

namespace velqa {

class ToolSettingsManager;

class PinTranslator {
  public:
    // pin: the window the translation window opens beside.
    PinTranslator(const QWidget* pin, ToolSettingsManager* settings) : window(pin), settings(settings) {}

    // Opens the window in its recognising state; false when it could not be opened.
    bool open_recognizing();
    bool translate_layout(const OcrTextLayout& layout);
    bool translate_text(const QString& text);
    void deliver_ocr_result(bool success, const QString& text);
    // Where the window opens: 10 pixels right of the pin, else left of it, else inside the screen.
    QPoint popup_position() const;
    QVariantMap translation_options() const;

  private:
    const QWidget* window;
    ToolSettingsManager* settings;
};

// The window's top-left for a pin at pin_top_left, pin_width wide, on a screen whose available
// area is available, for a window of size window_size.
QPoint translation_window_position(QPoint pin_top_left, int pin_width, const QRect& available, QSize window_size);

} // namespace velqa
