#include "translation_ui/translation_ocr_thread.h"

#include "ocr/ocr_manager.h"
#include "ui/i18n.h"

#include <exception>

namespace velqa {

namespace {

constexpr const char* kContext = "TranslationDialog";

}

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
        if (!recognizer_.engine_available()) {
            emit finished_signal(false, velqa::tr("OCR is not available", kContext));
            return;
        }
        const OcrResult result = recognizer_.recognize(image_, &cancelled);
        if (cancelled.load())
            return;
        if (result.code == OcrResult::CODE_OK) {
            QStringList lines;
            for (const auto& line : result.lines)
                lines << line.text;
            const QString text = lines.join('\n');
            if (!text.trimmed().isEmpty())
                emit finished_signal(true, text);
            else
                emit finished_signal(false, velqa::tr("No text recognized", kContext));
            return;
        }
        // A missing model or runtime is not an empty image: its own message says what to do.
        emit finished_signal(false,
                             result.message.isEmpty() ? velqa::tr("No text recognized", kContext) : result.message);
    } catch (const std::exception& e) {
        emit finished_signal(false, velqa::tr("OCR failed:", kContext) + ' ' + QString::fromUtf8(e.what()));
    }
}

} // namespace velqa
