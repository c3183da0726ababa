/*
 * Runs one recognition at a time for a pin and keeps the lines it found. request_text queues a
 * callback and starts a recognition or joins the running one; load_result receives the outcome,
 * stores it and answers the whole queue through finish_pending. After shutdown nothing starts and
 * late results are dropped.
 */
#include "pin/pin_ocr_manager.h"

#include "core/logger.h"
#include "ocr/recognize_thread.h"
#include "pin/pin_window.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

namespace velqa {

namespace {

const char* const TAG = "OCR";
const char* const CONTEXT = "PinWindow";

} // namespace

// The setting is read once, here. Without a settings store automatic recognition is off, while
// explicit requests still work.
PinOCRManager::PinOCRManager(PinWindow* window, ToolSettingsManager* settings)
    : window_(window), text_enabled_(settings && settings->value(QStringLiteral("ocr_enabled"), true).toBool())
{
}

PinOCRManager::~PinOCRManager()
{
    shutdown();
}

QString PinOCRManager::text() const
{
    QStringList rows;
    for (const OcrTextLine& line : lines_)
        rows.append(line.text);
    return rows.join(QLatin1Char('\n'));
}

bool PinOCRManager::request_recognition(bool explicit_request)
{
    if (shut_down_ || window_->is_closing() || thread_)
        return false;
    if (!explicit_request && !text_enabled_)
        return false;
    const QImage image = window_->ocr_image();
    if (image.isNull())
        return false;
    // The thread belongs to the OCR service's set of live recognitions: the exit path cancels
    // it and waits for it, so no recognition outlives the program unowned.
    thread_ = RecognizeThread::launch(
        image, window_, [this](QList<OcrTextLine> lines, QString status, OcrResult) { load_result(lines, status); });
    return true;
}

// Queued before the start, so load_result finds it. When no recognition can start, the entry just
// added is removed again: false means the callback will not be called.
bool PinOCRManager::request_text(TextRequest request)
{
    pending_.push_back(std::move(request));
    if (thread_)
        return true;
    if (request_recognition(true))
        return true;
    pending_.pop_back();
    return false;
}

void PinOCRManager::load_result(const QList<OcrTextLine>& lines, const QString& status)
{
    // Cleared first, so a callback answered below can start a new recognition.
    thread_ = nullptr;
    if (shut_down_ || window_->is_closing()) {
        log_debug("窗口已关闭，跳过结果加载", TAG);
        return;
    }
    // An empty result leaves the lines of an earlier recognition in place.
    if (!lines.isEmpty()) {
        lines_ = lines;
        has_text_ = true;
        if (!pending_.empty()) {
            log_info("OCR 完成，执行等待中的操作", TAG);
            finish_pending(true, text());
        }
        log_info({"钉图文字层已就绪，识别到 {text_count} 个文字块", {{"text_count", lines.size()}}}, TAG);
        return;
    }
    if (status == RECOGNITION_UNAVAILABLE || status == RECOGNITION_NO_MODEL || status == RECOGNITION_NO_RUNTIME) {
        log_warning("无法启动钉图 OCR 识别", TAG);
        finish_pending(false, velqa::tr("OCR recognition could not be started", CONTEXT));
        return;
    }
    if (!pending_.empty()) {
        log_warning("OCR 未识别到文字", TAG);
        finish_pending(false, velqa::tr("No text was recognized", CONTEXT));
    }
}

void PinOCRManager::finish_pending(bool ok, const QString& text)
{
    // The queue is moved out before the calls, so a callback that makes another request adds to
    // the new queue and not to the list being walked.
    std::vector<TextRequest> requests = std::move(pending_);
    pending_.clear();
    for (const TextRequest& request : requests)
        request(ok, text);
}

// Can be called repeatedly; the destructor does so too. Waiting requests are dropped without an
// answer.
void PinOCRManager::shutdown()
{
    if (shut_down_)
        return;
    shut_down_ = true;
    pending_.clear();
    // Cancelled, not left running: the service's exit wait still covers it until it ends.
    if (thread_)
        thread_->cancel();
    thread_ = nullptr;
}

} // namespace velqa
