#pragma once
// Text recognition straight to the clipboard: a toast says "Recognizing..." while the
// recognition thread runs and then what was copied (the text, or the table when the user
// prefers tables) or why nothing was. GUI thread only.

#include "ocr/ocr_result.h"
#include "recognition/text_table/table.h"
#include "ui/kit/toast.h"

#include <QImage>

namespace velqa {

// Owns the completion of one recognition: the result is dropped when the toast is gone first.
class RecognitionToast : public Toast {
    Q_OBJECT
  public:
    explicit RecognitionToast(const QImage& image);

    void on_recognized(const QList<OcrTextLine>& lines, const QString& status, const text_table::Table& table);
};

// The caller may drop the pointer: the toast deletes itself when it closes.
RecognitionToast* start_text_recognition(const QImage& image);

} // namespace velqa
