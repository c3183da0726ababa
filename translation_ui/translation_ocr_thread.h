#pragma once
// Recognises a screenshot's text off the GUI thread before it is translated, and reports one
// outcome: the text, or the message the translation window shows instead of it. A cancelled
// run reports nothing. Made, cancelled and deleted on the GUI thread; runs on its own.

#include "ocr/ocr_result.h"

#include <QImage>
#include <QThread>

#include <atomic>
#include <functional>

namespace velqa {

class TranslationOcrThread : public QThread {
    Q_OBJECT
  public:
    // The recognition service; tests put their own in its place.
    struct Recognizer {
        std::function<bool()> engine_available;
        std::function<OcrResult(const QImage&, const std::atomic<bool>*)> recognize;
    };
    explicit TranslationOcrThread(QImage image, Recognizer recognizer = {});

    std::atomic<bool> cancelled{false};

  signals:
    void finished_signal(bool success, const QString& text);

  protected:
    void run() override;

  private:
    void recognise();

    QImage image_;
    Recognizer recognizer_;
};

} // namespace velqa
