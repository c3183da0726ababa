/*
 * Recognises the text of a pin's image and keeps it both as plain rows and as a layout in scene
 * coordinates for the selectable text layer. One recognition runs at a time, and text requests
 * made during it queue up. When it ends, the layout is stored first, then the rows, and then the
 * queue is answered. The selection object is created when first needed, and its enabled state is
 * worked out anew from the same set of flags whenever one of them changes. After shutdown no run
 * starts and no result is taken in.
 */
#include "pin/recognition/pin_ocr_manager.h"

#include "canvas/canvas_view.h"
#include "core/logger.h"
#include "pin/content/pin_content.h"
#include "pin/image_transform.h"
#include "pin/pin_context.h"
#include "recognition/pin_text_selection.h"
#include "recognition/recognize_thread.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

namespace velqa {

namespace {

const char* const TAG = "OCR";
const char* const OCR_MANAGER_CONTEXT = "PinWindow";

} // namespace

// The context is held by reference and must outlive the manager. Without settings the text starts
// switched off; with settings but no stored value it starts on.
PinOCRManager::PinOCRManager(const PinContext& context)
    : context_(context),
      text_enabled_(context.settings && context.settings->value(QStringLiteral("ocr_enabled"), true).toBool())
{
}

PinOCRManager::~PinOCRManager()
{
    shutdown();
}

QImage PinOCRManager::ocr_image() const
{
    return context_.transform.transform_image(context_.content->pixmap().toImage())
        .convertToFormat(QImage::Format_RGB32);
}

QString PinOCRManager::text() const
{
    QStringList rows;
    for (const OcrTextLine& line : lines_)
        rows.append(line.text);
    return rows.join(QLatin1Char('\n'));
}

// True only when this call started a thread, so false also covers a run already under way. An
// automatic request is refused while the text is off.
bool PinOCRManager::request_recognition(bool explicit_request)
{
    if (shut_down_ || context_.modes.closing || thread_)
        return false;
    if (!explicit_request && !text_enabled_)
        return false;
    const QImage image = ocr_image();
    if (image.isNull())
        return false;
    // A start, automatic or asked for, switches the pin's text on.
    text_enabled_ = true;
    ensure_selection();
    // Recognition image pixels to the scene, where the unturned base image lies at base size:
    // the text layer then follows later turns, mirrors and zooms like the annotations.
    const QSize base = context_.base_size;
    // Example: an unturned 800x600 image on a pin of base size 400x300 puts a recognised point
    // (200, 100) at (100, 50) in the scene.
    const QTransform to_pin =
        context_.transform.display_transform(image.width(), image.height(), base.width(), base.height()).inverted();
    // The thread belongs to the OCR service's set of live recognitions: the exit path cancels
    // it and waits for it, so no recognition outlives the program unowned.
    thread_ = RecognizeThread::launch(
        image, &context_.window,
        [this, to_pin](QList<OcrTextLine> lines, QString status, text_table::Table, OcrResult result) {
            // The layout goes first because load_result answers the waiting requests, and those
            // may read last_result() at once. load_result is called even on a closing pin, since
            // it also lets go of the thread.
            if (!shut_down_ && !context_.modes.closing)
                load_layout(result, to_pin);
            load_result(lines, status);
        });
    return true;
}

// Queued before the start so that the request is in place when the result comes. If nothing could
// be started it is taken off again and never called; on false the caller has to act itself.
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
    // Cleared before the requests are answered, because request_recognition refuses while it is
    // set and a request may ask for a new run.
    thread_ = nullptr;
    if (shut_down_ || context_.modes.closing) {
        log_debug("窗口已关闭，跳过结果加载", TAG);
        return;
    }
    if (!lines.isEmpty()) {
        // Only a run that found lines replaces the stored ones; an empty run leaves the earlier
        // text and has_text_ as they were.
        lines_ = lines;
        has_text_ = true;
        if (!pending_.empty()) {
            log_info("OCR 完成，执行等待中的操作", TAG);
            finish_pending(true, text());
        }
        log_info({"钉图文字层已就绪，识别到 {text_count} 个文字块", {{"text_count", lines.size()}}}, TAG);
        return;
    }
    // These statuses mean that recognition could not run, and the requests get a different message
    // from a run that found no text.
    if (status == RECOGNITION_UNAVAILABLE || status == RECOGNITION_NO_MODEL || status == RECOGNITION_NO_RUNTIME) {
        log_warning("无法启动钉图 OCR 识别", TAG);
        finish_pending(false, velqa::tr("OCR recognition could not be started", OCR_MANAGER_CONTEXT));
        return;
    }
    if (!pending_.empty()) {
        log_warning("OCR 未识别到文字", TAG);
        finish_pending(false, velqa::tr("No text was recognized", OCR_MANAGER_CONTEXT));
    }
}

void PinOCRManager::load_layout(const OcrResult& result, const QTransform& to_pin)
{
    OcrTextLayout layout = build_ocr_text_layout(result, to_pin);
    if (layout.blocks.empty())
        return; // an empty result keeps what was loaded before
    OcrResult in_pin = result;
    // The layout above was built from the unmapped result with to_pin passed in. The stored copy
    // has its line polygons mapped here, and the character and word data, which are not mapped,
    // are dropped.
    for (OcrLine& line : in_pin.lines) {
        for (QPointF& point : line.polygon)
            point = to_pin.map(point);
        line.chars.clear();
        line.words.clear();
    }
    last_result_ = std::move(in_pin);
    // Copied before the layout is moved into the selection. This copy stays the recognised text
    // even when show_layout puts a translation in the selection, so the original can be shown
    // again.
    last_layout_ = layout;
    ensure_selection();
    if (selection_)
        selection_->set_layout(std::move(layout));
    if (result_hook)
        result_hook();
}

void PinOCRManager::set_layout(OcrTextLayout layout)
{
    text_enabled_ = true; // a text pin's text is always selectable
    ensure_selection();
    if (!selection_)
        return;
    if (!layout.blocks.empty())
        has_text_ = true;
    selection_->set_layout(std::move(layout));
}

void PinOCRManager::show_layout(const OcrTextLayout& layout)
{
    ensure_selection();
    if (selection_)
        selection_->set_layout(layout);
}

// Gives what the selection holds now, which during a shown translation is the translated text;
// last_layout() gives the recognised one.
const OcrTextLayout* PinOCRManager::layout() const
{
    return selection_ ? &selection_->layout() : nullptr;
}

// The flag is kept even without a selection, and ensure_selection applies it later. All conditions
// count together: ending annotation does not enable the selection while a translation is busy.
void PinOCRManager::set_annotating(bool on)
{
    annotating_ = on;
    if (selection_)
        selection_->set_enabled(selection_allowed());
}

void PinOCRManager::set_busy(bool busy)
{
    busy_ = busy;
    if (selection_)
        selection_->set_enabled(selection_allowed());
}

void PinOCRManager::set_view_active(bool on)
{
    view_active_ = on;
    if (selection_)
        selection_->set_enabled(selection_allowed());
}

void PinOCRManager::set_text_enabled(bool on)
{
    if (on == text_enabled_)
        return;
    text_enabled_ = on;
    if (selection_)
        selection_->set_enabled(selection_allowed());
    // An existing selection is just enabled again; recognition starts only when there is neither a
    // selection nor a run.
    if (on && !selection_ && !is_running())
        request_recognition(true);
}

bool PinOCRManager::toggle_text_enabled()
{
    set_text_enabled(!text_enabled_);
    return text_enabled_;
}

// Can be called repeatedly. Without a view, or after shutdown, selection_ may stay null, so
// callers test it afterwards.
void PinOCRManager::ensure_selection()
{
    CanvasView* view = context_.view;
    if (!selection_ && view && !shut_down_) {
        // The window pointer is tested before the context is read, so the callback answers false
        // once the window is gone.
        const QPointer<QWidget> window(&context_.window);
        selection_ = std::make_unique<PinTextSelection>(
            view, [window, &context = context_] { return window && context.modes.drawing; });
    }
    if (selection_)
        selection_->set_enabled(selection_allowed());
}

bool PinOCRManager::copy_selection()
{
    return selection_ && selection_->copy_selection();
}

bool PinOCRManager::clear_selection()
{
    return selection_ && selection_->clear_selection();
}

QString PinOCRManager::selected_text() const
{
    return selection_ ? selection_->selected_text() : QString();
}

void PinOCRManager::finish_pending(bool ok, const QString& text)
{
    // The queue is emptied into a local list first: a request that asks for text again then adds
    // to pending_, not to the list being walked.
    std::vector<TextRequest> requests = std::move(pending_);
    pending_.clear();
    for (const TextRequest& request : requests)
        request(ok, text);
}

// Waiting requests are dropped without an answer. The flag makes a second call, such as the
// destructor's after an explicit shutdown, do nothing.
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
