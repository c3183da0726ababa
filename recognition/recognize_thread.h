#pragma once
// One text recognition of one image off the GUI thread: asks the OCR service, turns the result
// into reading-order rows and a status word, rebuilds a table from the recognised boxes, and
// hands them back through one queued signal.
//
// Threads: created, registered, cancelled and deleted on the GUI thread; run() on its own thread.
// cancelled is the only member written from other threads.

#include "ocr/ocr_result.h"
#include "recognition/text_table/table.h"

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

namespace velqa {

// Status words of the signal besides the empty one (text found) and a result's own error code.
inline const QString RECOGNITION_NO_TEXT = QStringLiteral("no_text");
inline const QString RECOGNITION_FAILED = QStringLiteral("failed");
inline const QString RECOGNITION_NO_MODEL = QStringLiteral("no_model");
inline const QString RECOGNITION_NO_RUNTIME = QStringLiteral("no_runtime");
inline const QString RECOGNITION_UNAVAILABLE = QStringLiteral("unavailable");

class RecognizeThread : public QThread {
    Q_OBJECT

  public:
    // table: the rebuilt table, or the empty table when the lines do not read as one.
    using ResultCallback =
        std::function<void(QList<OcrTextLine> lines, QString status, text_table::Table table, OcrResult result)>;
    // How far the recognition has come (OcrProgress), on context's thread.
    using ProgressCallback = std::function<void(OcrStage stage, qint64 done, qint64 total)>;
    // How the thread reaches the OCR service; the process service unless a test puts another in.
    // recognize_reporting, when given, is asked instead of recognize and tells its progress.
    struct Service {
        std::function<bool()> engine_available;
        std::function<OcrResult(const QImage&, const std::atomic<bool>*)> recognize;
        std::function<QString()> ppocr_status;
        std::function<OcrResult(const QImage&, const std::atomic<bool>*, const OcrProgress&)> recognize_reporting = {};
    };

    // on_result runs on context's thread, at most once, and not when context is gone first or
    // the thread was cancelled; so does on_progress, any number of times before it, and never once
    // the thread is cancelled. The caller may watch the thread with a QPointer but never owns it.
    static RecognizeThread* launch(const QImage& image, QObject* context, ResultCallback on_result,
                                   ProgressCallback on_progress = {});
    // Cancels every recognition and waits up to timeout_ms for each; false when one still runs.
    static bool stop_all(int timeout_ms);
    static QSet<RecognizeThread*>& live_threads();
    static void set_service(Service service); // empty members: the process service's

    void cancel();
    bool is_cancelled() const { return cancelled.load(); }

  signals:
    void recognized(QList<velqa::OcrTextLine> lines, QString status, velqa::text_table::Table table,
                    velqa::OcrResult result);
    // stage: an OcrStage.
    void progressed(int stage, qint64 done, qint64 total);

  protected:
    void run() override;

  private:
    explicit RecognizeThread(const QImage& image);

    QImage image;
    std::atomic<bool> cancelled{false};
};

// The exit path's wait: cancels every recognition, waits up to timeout_ms for each, then closes
// the OCR service for the exit (OCRManager::begin_exit). Only for the process's end: a test that
// only waits for its recognitions calls RecognizeThread::stop_all.
void wait_for_recognition_threads(int timeout_ms);

} // namespace velqa
