#pragma once
// The recognised text of one pin: recognition once by itself shortly after the pin opens (when
// the user allows it) and again when a feature needs the text, on the OCR service's own
// recognition thread, which the exit path cancels and waits for. Text requests made meanwhile
// are answered when it ends. GUI thread.

#include "ocr/ocr_result.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace velqa {

class PinWindow;
class RecognizeThread;
class ToolSettingsManager;

class PinOCRManager {
  public:
    using TextRequest = std::function<void(bool ok, const QString& text)>;

    PinOCRManager(PinWindow* window, ToolSettingsManager* settings);
    ~PinOCRManager();

    // explicit_request: a feature needs the text (an automatic run follows the user's setting).
    bool request_recognition(bool explicit_request);
    bool request_text(TextRequest request);
    void shutdown();

    bool has_text() const { return has_text_; }
    bool is_running() const { return !thread_.isNull(); }
    // The recognised rows in reading order, one line each.
    QString text() const;
    const QList<OcrTextLine>& lines() const { return lines_; }

  private:
    void load_result(const QList<OcrTextLine>& lines, const QString& status);
    void finish_pending(bool ok, const QString& text);

    PinWindow* window_;
    bool text_enabled_ = false;
    QPointer<RecognizeThread> thread_;
    std::vector<TextRequest> pending_;
    QList<OcrTextLine> lines_;
    bool has_text_ = false;
    bool shut_down_ = false;
};

} // namespace velqa
