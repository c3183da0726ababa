/*
 * Turns commands, mouse events and keys of a pin into work on its recognised text. Copying the
 * whole text and pinning it as text take the same path: text that is already there is used at
 * once, else a recognition is requested and its callback finishes the work, after checking that
 * the pin's window still exists and is not closing. A new text pin is laid out by a job that keeps
 * no hold on this pin, then handed to the pins' owner. Selection input is passed to the
 * recognition's selection object, unless the canvas is drawing or there is no selection.
 */
#include "pin/recognition/pin_recognised_text.h"

#include "canvas/canvas_view.h"
#include "core/logger.h"
#include "pin/content/pin_content.h"
#include "pin/content/pin_text_content.h"
#include "pin/content/text_pin_jobs.h"
#include "pin/content/text_pin_placement.h"
#include "pin/output/pin_output.h"
#include "pin/pin_context.h"
#include "pin/pin_parts.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "recognition/ocr_layout_text.h"
#include "recognition/pin_text_selection.h"
#include "ui/i18n.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include <cmath>

namespace velqa {

namespace {

const char* const RECOGNISED_TEXT_LOG_TAG = "PinWindow";
const char* const RECOGNISED_TEXT_CONTEXT = "PinWindow";

const PinCommand RECOGNITION_ROWS[] = {
    // A text pin is text already and a thumbnail recognises nothing: their key passes on.
    {.id = "pin_as_text",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Pin as text"),
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog", "Pin as Text"),
     .icon = "文字.svg",
     .page = PIN_PAGE,
     .key = SettingKeyId::inapp_pin_text_mode,
     .key_scopes = pin_key_scope::normal,
     .menu = PIN_MENU,
     .shown = pin_shown::image_pin,
     .run =
         [](PinParts& p, const PinCommandCall&) {
             if (p.context.content->text() || p.context.modes.thumbnail)
                 return false;
             p.recognition->pin_as_text();
             return true;
         }},
    // A thumbnail selects no text: the key passes on.
    {.id = "text_selection",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Text selection"),
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog", "Toggle Text Selection"),
     .icon = "选择.svg",
     .page = PIN_PAGE,
     .key = SettingKeyId::inapp_pin_text_selection,
     .key_scopes = pin_key_scope::normal,
     .menu = PIN_MENU,
     .shown = pin_shown::shown_image_pin,
     .checked = [](const PinMenuState& s) { return s.text_selection; },
     .run =
         [](PinParts& p, const PinCommandCall&) {
             if (p.context.modes.thumbnail)
                 return false;
             p.recognition->toggle_selection();
             return true;
         }},
    // Selected recognised text goes first, else what the menu's copy row copies.
    {.id = "copy_selection",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Copy Pinned Image"),
     .icon = "copy.svg",
     .page = PIN_PAGE,
     .key = SettingKeyId::inapp_copy_pin,
     .key_scopes = pin_key_scope::common,
     .run = taken<[](PinParts& p, const PinCommandCall&) {
         // The second copy is tried only when the first returns false, and the whole content is
         // copied only when both do, so a selection is not overwritten on the clipboard by the
         // full copy.
         if (!p.context.content->copy_selected_text() && !p.context.ocr->copy_selection())
             p.output->copy_content();
     }>},
    {.id = "copy_all_text",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Copy All Text"),
     .icon = "文字识别.svg",
     .page = PIN_PAGE,
     .key = SettingKeyId::inapp_copy_pin_text,
     .key_scopes = pin_key_scope::common,
     .run = run_on<&PinParts::recognition, &PinRecognisedText::copy_all_text>},
    // The bindings offer it only while recognised text is selected.
    {.id = "copy_text", .mouse = "copy_text", .run = taken<[](PinParts& p, const PinCommandCall&) {
                                                  if (!p.context.content->copy_selected_text())
                                                      p.context.ocr->copy_selection();
                                              }>},
};

} // namespace

// The span points into a static array, so callers may keep it for as long as the program runs.
std::span<const PinCommand> PinRecognisedText::commands()
{
    return RECOGNITION_ROWS;
}

// Takes over the recognition but keeps only references to the context and the pins' owner; both
// must outlive this part.
PinRecognisedText::PinRecognisedText(const PinContext& context, std::unique_ptr<PinOCRManager> ocr,
                                     TextPinMaker& text_pins)
    : context_(context), ocr_(std::move(ocr)), text_pins_(text_pins)
{
}

// Defined here because the header only declares PinOCRManager, and unique_ptr needs the complete
// type to delete it.
PinRecognisedText::~PinRecognisedText() = default;

void PinRecognisedText::shutdown()
{
    // The recognition is told to stop but stays owned, so a late call that still reads ocr_ finds
    // an object there.
    ocr_->shutdown();
}

void PinRecognisedText::copy_all_text()
{
    // Content that returns true has dealt with the copy itself, as a text pin does with its plain
    // text, so no recognition is started. The closing test stands first to keep a closing pin from
    // touching the clipboard.
    if (context_.modes.closing || context_.content->copy_own_text())
        return;
    // The callback may run long after this call. It holds a bare this, so it must test self before
    // it reads any member.
    QPointer<QWidget> self(&context_.window);
    const auto copy_text = [self, this](bool ok, const QString& text) {
        // The part lives as long as its window.
        if (!self || context_.modes.closing)
            return;
        // After a successful recognition the laid-out text is preferred to the raw text handed to
        // the callback, which remains the fallback when the recognition holds no text.
        const QString formatted = ok && ocr_->has_text() ? recognised_text() : text;
        if (!ok || formatted.isEmpty()) {
            context_.show_indicator(velqa::tr("No text was recognized", RECOGNISED_TEXT_CONTEXT));
            return;
        }
        QGuiApplication::clipboard()->setText(formatted);
        // The length only: what a user copies stays out of the log.
        log_info({"已复制钉图文字: {count} 字符", {{"count", formatted.size()}}}, RECOGNISED_TEXT_LOG_TAG);
        context_.show_indicator(velqa::tr("Text copied", RECOGNISED_TEXT_CONTEXT));
    };
    // Text that is already loaded goes through the same closure, so both paths share the empty
    // check, the log line and the message.
    if (ocr_->has_text()) {
        copy_text(true, recognised_text());
        return;
    }
    if (!ocr_->request_text(copy_text))
        context_.show_indicator(velqa::tr("OCR recognition could not be started", RECOGNISED_TEXT_CONTEXT));
}

void PinRecognisedText::pin_as_text()
{
    // The command row tests for a text pin as well, but this method is public and can be called
    // without the row.
    if (context_.modes.closing || context_.content->text())
        return;
    if (ocr_->has_text()) {
        open_text_pin();
        return;
    }
    // A second call while a request is out is dropped; otherwise each key press would add a
    // callback that opens a text pin.
    if (text_request_pending_)
        return;
    // Raised before the request, not after it: a callback run inside request_text would lower the
    // flag, and raising it afterwards would leave it up and block later calls.
    text_request_pending_ = true;
    QPointer<QWidget> self(&context_.window);
    // Both callback arguments are ignored. open_text_pin asks the recognition again and shows the
    // "no text" message itself, so success and failure end in the same call.
    const bool accepted = ocr_->request_text([self, this](bool, const QString&) {
        // The part lives as long as its window.
        if (!self)
            return;
        text_request_pending_ = false;
        if (!context_.modes.closing)
            open_text_pin();
    });
    if (accepted) {
        context_.show_indicator(velqa::tr("Recognizing...", RECOGNISED_TEXT_CONTEXT));
        return;
    }
    // No callback will lower the flag for a refused request; left up, it would make later attempts
    // return silently.
    text_request_pending_ = false;
    context_.show_indicator(velqa::tr("OCR recognition could not be started", RECOGNISED_TEXT_CONTEXT));
}

QString PinRecognisedText::recognised_text() const
{
    const OcrTextLayout* layout = ocr_->layout();
    // Without a layout, or with one that has no blocks, there is nothing to format and the
    // recognition's plain text is used.
    if (!layout || layout->blocks.empty())
        return ocr_->text();
    return format_ocr_layout_text(*layout, context_.settings);
}

void PinRecognisedText::open_text_pin()
{
    // Also reached after a failed recognition, so the text is checked here and an empty one ends
    // in a message instead of an empty pin.
    const QString text = ocr_->has_text() ? recognised_text() : QString();
    if (text.isEmpty()) {
        context_.show_indicator(velqa::tr("No text was recognized", RECOGNISED_TEXT_CONTEXT));
        return;
    }
    // The formatted text is what identifies an open text pin: pinning the same text twice points
    // out the first pin and makes no second one.
    if (text_pins_.point_out_text_pin(text))
        return;
    double view_scale = 1.0;
    if (const CanvasView* view = context_.view) {
        // The root of the determinant is the view's scale whatever its rotation: a view doubled in
        // both directions has determinant 4 and scale 2, and turning it by 90 degrees changes
        // neither. abs() covers a mirrored view, whose determinant is negative; a determinant of 0
        // keeps the scale at 1.
        const double det = std::abs(view->transform().determinant());
        if (det > 0)
            view_scale = std::sqrt(det);
    }
    // The new pin is zoomed so that its text comes out at the size computed from the recognised
    // lines: a font size one and a half times TEXT_PAGE_FONT_PIXELS gives a zoom of 1.5.
    const double zoom = text_pin_font_size(ocr_->lines(), view_scale) / double(TEXT_PAGE_FONT_PIXELS);
    const QWidget& window = context_.window;
    const QRect source = window.frameGeometry();
    const QRect available = window.screen() ? window.screen()->availableGeometry() : QRect();
    ToolSettingsManager* settings = context_.settings;
    // The pins' owner outlives every job (a process-wide object).
    TextPinMaker* text_pins = &text_pins_;
    // This pin may be closed before the job ends. The job is therefore tied to the application
    // object, and the closure captures geometry, zoom and pointers by value but never this.
    start_text_content_job(
        text, QString(), false, QCoreApplication::instance(),
        [source, available, zoom, settings, text_pins](std::unique_ptr<PinTextContent> content) {
            // The page size is read before the content is moved away. Its zoomed size only serves
            // to choose the position: a 301 by 100 page at zoom 1.5 is placed as 452 by 150, while
            // the content goes over unscaled together with the zoom.
            const QSize page = content->page_size;
            const QSize scaled(int(std::lround(page.width() * zoom)), int(std::lround(page.height() * zoom)));
            text_pins->open_text_pin(std::move(content), text_pin_position(source, available, scaled), zoom, settings);
        });
}

bool PinRecognisedText::filter_selection(QEvent* event)
{
    PinTextSelection* selection = ocr_->selection();
    // Returning false leaves the event to the view, which is how drawing tools get the mouse while
    // the canvas is annotating.
    if (context_.modes.drawing || !selection)
        return false;
    // The cast comes before the type is known, so the pointer may be used only under the four
    // mouse cases below.
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return selection->handle_press(mouse);
    case QEvent::MouseButtonDblClick:
        return selection->handle_double_click(mouse);
    case QEvent::MouseMove:
        return selection->handle_move(mouse);
    case QEvent::MouseButtonRelease:
        return selection->handle_release(mouse);
    default:
        return false;
    }
}

void PinRecognisedText::toggle_selection()
{
    if (context_.modes.closing || !context_.content->selects_recognised_text())
        return;
    const bool on = ocr_->toggle_text_enabled();
    // The message follows the state the switch reports back, not an assumed one.
    context_.show_indicator(on ? velqa::tr("Text selection on", RECOGNISED_TEXT_CONTEXT)
                               : velqa::tr("Text selection off", RECOGNISED_TEXT_CONTEXT));
}

bool PinRecognisedText::handle_selection_key(QKeyEvent* event)
{
    PinTextSelection* selection = ocr_->selection();
    if (context_.modes.drawing || !selection)
        return false;
    return selection->handle_key(event);
}

} // namespace velqa
