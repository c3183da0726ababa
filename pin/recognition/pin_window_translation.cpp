/*
 * Sends a pin's translate command either to the translation window or to a layer painted over the
 * image. For the window, known text is handed over directly; otherwise the window opens waiting,
 * recognition starts from the event loop, and its result or failure is delivered to the window.
 * The layer object is made on demand and calls back into refresh_for_scale, which scales the
 * layer's image in the background for the size on screen. A generation number lets only the newest
 * scaling request reach the scene.
 */
#include "pin/recognition/pin_window_translation.h"

#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "canvas/pin_canvas.h"
#include "core/logger.h"
#include "pin/content/pin_content.h"
#include "pin/content/pin_display_scaler.h"
#include "pin/content/pin_text_content.h"
#include "pin/pin_context.h"
#include "pin/pin_parts.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "pin/recognition/pin_overlay_translation.h"
#include "pin/recognition/pin_translator.h"
#include "recognition/pin_text_selection.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QPointer>
#include <QTimer>

namespace velqa {

namespace {

const char* const TRANSLATION_TAG = "Translate";
const char* const TRANSLATION_CONTEXT = "PinWindow";

int translation_rounded(double value)
{
    return static_cast<int>(round_half_even(value));
}

// Null when the canvas, its scene or the background item is absent, so callers must test the
// result.
BackgroundItem* background_of(const PinContext& context)
{
    PinCanvas* canvas = context.canvas;
    return canvas && canvas->scene() ? canvas->scene()->background_item() : nullptr;
}

// translation_active decides between the first two rows, so the menu offers either starting a
// translation or switching its view, not both. The stop row joins the second one only while work
// is running.
const PinCommand TRANSLATION_ROWS[] = {
    {.id = "translate",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Translate (Text Recognition)"),
     .button = "screenshot_translate",
     .menu = PIN_MENU,
     .shown = [](const PinMenuState& s) { return pin_shown::shown_image_pin(s) && !s.translation_active; },
     .text_of =
         [](const PinMenuState& s) {
             return s.text_pin ? velqa::tr("Translate", TRANSLATION_CONTEXT)
                               : velqa::tr("Translate (Text Recognition)", TRANSLATION_CONTEXT);
         },
     .run = run_on<&PinParts::translation, &PinWindowTranslation::translate>},
    {.id = "translation_view",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Show original image"),
     .menu = PIN_MENU,
     .shown = [](const PinMenuState& s) { return pin_shown::shown_image_pin(s) && s.translation_active; },
     .text_of =
         [](const PinMenuState& s) {
             return s.showing_untranslated ? velqa::tr("Show translation", TRANSLATION_CONTEXT)
                                           : velqa::tr("Show original image", TRANSLATION_CONTEXT);
         },
     .run = run_on<&PinParts::translation, &PinWindowTranslation::toggle_translation_view>},
    {.id = "stop_translating",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Stop translating"),
     .menu = PIN_MENU,
     .shown =
         [](const PinMenuState& s) {
             return pin_shown::shown_image_pin(s) && s.translation_active && s.translation_busy;
         },
     .run = run_on<&PinParts::translation, &PinWindowTranslation::stop_overlay_translation>},
};

} // namespace

std::span<const PinCommand> PinWindowTranslation::commands()
{
    return TRANSLATION_ROWS;
}

PinWindowTranslation::PinWindowTranslation(const PinContext& context)
    : context_(context), translator_(std::make_unique<PinTranslator>(&context.window, context.settings))
{
}

PinWindowTranslation::~PinWindowTranslation() = default;

// The conditions are tested before the existing layer is returned, so a closing pin gets null even
// if its layer is still there. Callers must expect null.
PinOverlayTranslation* PinWindowTranslation::ensure_overlay_translation()
{
    const PinContent& content = (*context_.content);
    if (context_.modes.closing || !context_.canvas || content.text() || content.file_card() || content.animation())
        return nullptr;
    if (!overlay_)
        overlay_ = std::make_unique<PinOverlayTranslation>(context_, [this] { refresh_for_scale(); });
    return overlay_.get();
}

void PinWindowTranslation::translate()
{
    const PinContent& content = (*context_.content);
    if (content.file_card() || content.animation())
        return;
    const PinTextContent* text_page = content.text();
    ToolSettingsManager* settings = context_.settings;
    // A text pin must be forced to the window, because ensure_overlay_translation refuses text
    // content and the command would otherwise do nothing. A pin without settings takes the window
    // too.
    const QString mode = text_page || !settings ? QStringLiteral("compare") : settings->screenshot_translate_mode();
    if (mode != QLatin1String("compare")) {
        if (PinOverlayTranslation* overlay = ensure_overlay_translation())
            overlay->toggle();
        return;
    }
    // A text pin knows its text, so it needs no recognition.
    if (text_page) {
        translator_->translate_text(text_page->plain_text);
        return;
    }
    PinOCRManager* ocr = context_.ocr;
    if (ocr && ocr->has_text()) {
        if (const OcrTextLayout* layout = ocr->layout())
            translator_->translate_layout(*layout);
        return;
    }
    // The waiting window shows before recognition begins.
    if (translator_->open_recognizing())
        QTimer::singleShot(0, &context_.window, [this] { start_ocr_for_translation(); });
}

void PinWindowTranslation::start_ocr_for_translation()
{
    // The pin may have begun to close between the timer's start and this call.
    if (context_.modes.closing)
        return;
    // The callback captures the translator and not this, and touches it only while the window is
    // alive. translator_ therefore has to stay in place until the window goes.
    PinTranslator* translator = translator_.get();
    const QPointer<QWidget> alive(&context_.window);
    PinOCRManager* ocr = context_.ocr;
    // A pin without recognition and a refused request both leave accepted false and share the
    // failure path below.
    const bool accepted = ocr && ocr->request_text([alive, translator](bool ok, const QString& text) {
        if (alive)
            translator->deliver_ocr_result(ok, text);
    });
    if (accepted) {
        log_info("OCR 识别中，翻译将在识别完成后自动执行", TRANSLATION_TAG);
        return;
    }
    log_warning("无法启动钉图 OCR 识别", TRANSLATION_TAG);
    // The translation window is already open and waiting for a result; without this call nothing
    // here would tell it that none is coming.
    translator->deliver_ocr_result(false, velqa::tr("OCR recognition could not be started", TRANSLATION_CONTEXT));
}

bool PinWindowTranslation::show_overlay_translation()
{
    PinOverlayTranslation* overlay = ensure_overlay_translation();
    if (!overlay)
        return false;
    overlay->toggle();
    return true;
}

void PinWindowTranslation::adopt_overlay_translation(const QList<OverlayTextBlock>& blocks, bool showing_untranslated,
                                                     bool busy)
{
    // Tested first so that a selection without translated blocks does not create a layer object.
    if (blocks.isEmpty())
        return;
    if (PinOverlayTranslation* overlay = ensure_overlay_translation())
        overlay->restore(blocks, showing_untranslated, busy);
}

void PinWindowTranslation::stop_overlay_translation()
{
    // Stopping goes to an existing layer only; going through ensure_overlay_translation would
    // create one just to cancel it.
    if (overlay_)
        overlay_->cancel();
}

void PinWindowTranslation::toggle_translation_view()
{
    if (overlay_ && overlay_->is_shown())
        overlay_->set_show_original(!overlay_->shows_original());
}

void PinWindowTranslation::attach_toolbar(TranslationStrip* strip, QAbstractButton* mosaic)
{
    // Without a layer nothing is attached, and a layer made later is not connected by this call.
    if (overlay_)
        overlay_->attach_toolbar(strip, mosaic);
}

void PinWindowTranslation::shutdown()
{
    // Only the layer is dropped. The translator stays, since a recognition callback may still hold
    // a bare pointer to it.
    overlay_.reset();
}

void PinWindowTranslation::refresh_for_scale()
{
    BackgroundItem* background = background_of(context_);
    if (context_.modes.closing || !overlay_ || !background)
        return;
    const std::optional<QSize> shown = (*context_.content).drawn_background_size();
    const QSize base = context_.base_size;
    // The base size is the divisor below, so a width or height under 1 has to stop here.
    if (!shown || base.width() < 1 || base.height() < 1)
        return;
    const QImage layer = background->overlay();
    // At its base size the layer already matches the screen pixel for pixel and needs no scaled
    // copy.
    if (layer.isNull() || *shown == base || overlay_->is_busy())
        return;
    // Size and corner are scaled by the same factors, or the layer would drift off the text it
    // covers. With a base of 400 by 300 shown at 600 by 450, both factors are 1.5: a layer of 200
    // by 100 becomes 300 by 150, and its corner moves from (20, 10) to (30, 15).
    const double sx = shown->width() / double(base.width());
    const double sy = shown->height() / double(base.height());
    // A thin layer on a strongly reduced pin could round to 0, which is no image size; 1 is the
    // least.
    const QSize target(std::max(1, translation_rounded(layer.width() * sx)),
                       std::max(1, translation_rounded(layer.height() * sy)));
    const QPoint corner = overlay_->translation_session()->current_image_rect().topLeft();
    const QPoint scaled_corner(translation_rounded(corner.x() * sx), translation_rounded(corner.y() * sy));
    // Zooming can start several requests before the first one finishes. If they carry 4, 5 and 6,
    // the results of 4 and 5 no longer match generation_ and are dropped, whatever order they
    // arrive in.
    const quint64 generation = ++generation_;
    if (!scaler_)
        scaler_ = std::make_shared<PinDisplayScaler>();
    const QSize drawn_for = *shown;
    const QPointer<QWidget> alive(&context_.window);
    scaler_->request(layer, target, &context_.window,
                     [this, alive, generation, scaled_corner, drawn_for](const QPixmap& scaled) {
                         // The part lives as long as its window.
                         if (!alive || context_.modes.closing || generation_ != generation)
                             return;
                         // The background is looked up again because it may have been replaced or
                         // removed while the scaling ran.
                         if (BackgroundItem* item = background_of(context_)) {
                             // The size the pixmap was made for goes with it, as the pin may be
                             // shown at another size by now.
                             item->set_overlay_cache(scaled, scaled_corner, drawn_for);
                             ++renders_;
                         }
                     });
}

} // namespace velqa
