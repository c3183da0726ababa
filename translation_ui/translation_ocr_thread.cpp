#include "translation_ui/translation_ocr_thread.h"

#include "ocr/ocr_manager.h"
#include "recognition/recognized_text.h"
#include "ui/i18n.h"

#include <exception>

namespace velqa {

namespace {

constexpr const char* kTranslationOcrContext = "TranslationDialog";

// What the window shows for a recognition that failed: the service's reason in the interface
// language when it names one (no model, no runtime, a broken model), else its own message.
QString failure_text(const OcrResult& result, const char* fallback)
{
    static const QStringList named = {QStringLiteral("unavailable"), QStringLiteral("no_model"),
                                      QStringLiteral("no_runtime"), QStringLiteral("model_broken")};
    if (named.contains(result.error_code))
        return recognition_error_text(result.error_code);
    return result.message.isEmpty() ? velqa::tr(fallback, kTranslationOcrContext) : result.message;
}

} // namespace

TranslationOcrThread::TranslationOcrThread(QImage image, Recognizer recognizer)
    : image_(std::move(image)), recognizer_(std::move(recognizer))
{
    if (!recognizer_.engine_available)
        recognizer_.engine_available = [] { return OCRManager::engine_available(); };
    if (!recognizer_.recognize)
        recognizer_.recognize = [](const QImage& image, const std::atomic<bool>* cancel) {
            return OCRManager::recognize(image, cancel);
        };
}

void TranslationOcrThread::run()
{
    if (cancelled.load())
        return;
    recognise();
    // The screenshot's memory goes back as soon as the text is known.
    image_ = QImage();
}

void TranslationOcrThread::recognise()
{
    try {
        const bool available = recognizer_.engine_available();
        // Without an engine the service still answers at once, saying what is missing.
        const OcrResult result = recognizer_.recognize(image_, &cancelled);
        if (cancelled.load())
            return;
        if (!available) {
            emit finished_signal(false,
                                 failure_text(result, QT_TRANSLATE_NOOP("TranslationDialog", "OCR is not available")));
            return;
        }
        if (result.code == OcrResult::CODE_OK) {
            QStringList lines;
            for (const auto& line : result.lines)
                lines << line.text;
            const QString text = lines.join('\n');
            if (!text.trimmed().isEmpty())
                emit finished_signal(true, text);
            else
                emit finished_signal(false, velqa::tr("No text recognized", kTranslationOcrContext));
            return;
        }
        // A missing model or runtime is not an empty image: its own message says what to do.
        emit finished_signal(false, failure_text(result, QT_TRANSLATE_NOOP("TranslationDialog", "No text recognized")));
    } catch (const std::exception& e) {
        emit finished_signal(false,
                             velqa::tr("OCR failed:", kTranslationOcrContext) + ' ' + QString::fromUtf8(e.what()));
    }
}

} // namespace velqa
