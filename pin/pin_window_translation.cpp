// A pin's translation: the translate command and its choice of the translation window or the
// layer painted over the image, the hand-over from the capture editor, and the layer re-rendered
// for the size the pin shows.

#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "canvas/pin_canvas.h"
#include "canvas/tools/tool_controller.h"
#include "core/logger.h"
#include "pin/pin_content.h"
#include "pin/pin_display_scaler.h"
#include "pin/pin_ocr_manager.h"
#include "pin/pin_overlay_translation.h"
#include "pin/pin_text_content.h"
#include "pin/pin_toolbar.h"
#include "pin/pin_translator.h"
#include "pin/pin_window.h"
#include "recognition/pin_text_selection.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>

namespace velqa {

namespace {

const char* const TAG = "Translate";

// Every layer measure computed below is rounded through this one rule, so size and corner agree.
int rounded(double value)
{
    return static_cast<int>(round_half_even(value));
}

} // namespace

// Builds the layer object on first use and hands back the same one afterwards; the window owns it.
// Null means this pin cannot carry a layer: it is closing, has no canvas or content, or holds a
// text page, files or an animation. Callers take null as nothing to do.
PinOverlayTranslation* PinWindow::ensure_overlay_translation()
{
    if (closing_ || !canvas_ || !content_ || content_->text_page() || content_->files() ||
        content_->animation_content())
        return nullptr;
    if (!overlay_translation_)
        overlay_translation_ = std::make_unique<PinOverlayTranslation>(this, settings_);
    return overlay_translation_.get();
}

void PinWindow::translate()
{
    if (!translator_ || !content_ || content_->files() || content_->animation_content())
        return;
    const PinTextContent* text_page = content_->text();
    const bool text_pin = text_page != nullptr;
    // A text pin, or a pin without settings, is forced to "compare", so the setting counts for
    // image pins alone. Whatever other value it holds selects the painted layer.
    const QString mode = text_pin || !settings_ ? QStringLiteral("compare") : settings_->screenshot_translate_mode();
    if (mode != QLatin1String("compare")) {
        if (PinOverlayTranslation* overlay = ensure_overlay_translation())
            overlay->toggle();
        return;
    }
    if (text_pin) {
        translator_->translate_text(text_page->plain_text);
        return;
    }
    // Text recognised earlier is reused, so translating again starts no second recognition.
    if (ocr_manager_ && ocr_manager_->has_text()) {
        if (const OcrTextLayout* layout = ocr_manager_->layout())
            translator_->translate_layout(*layout);
        return;
    }
    // The waiting window shows before recognition begins.
    if (translator_->open_recognizing())
        QTimer::singleShot(0, this, &PinWindow::start_ocr_for_translation);
}

// Reached through the zero timer set in translate(), after control has gone back to the event
// loop. The pin may have begun to close in between, so the state is tested again.
void PinWindow::start_ocr_for_translation()
{
    if (closing_)
        return;
    PinTranslator* translator = translator_.get();
    const QPointer<PinWindow> self(this);
    // The request can wait in the manager's queue for a long time. The window is tested first,
    // then whether it still holds the same translator; only then is the captured raw pointer used.
    const bool accepted = ocr_manager_ && ocr_manager_->request_text([self, translator](bool ok, const QString& text) {
        if (self && self->translator_.get() == translator)
            translator->deliver_ocr_result(ok, text);
    });
    if (accepted) {
        log_info("OCR 识别中，翻译将在识别完成后自动执行", TAG);
        return;
    }
    // A refused request has been taken off the queue and its callback will not run, so the waiting
    // window gets its failure from here.
    log_warning("无法启动钉图 OCR 识别", TAG);
    translator->deliver_ocr_result(false, velqa::tr("OCR recognition could not be started", "PinWindow"));
}

// Goes to the layer whatever screenshot_translate_mode says. False means the pin cannot carry a
// layer; it tells nothing about how the translation went.
bool PinWindow::show_overlay_translation()
{
    PinOverlayTranslation* overlay = ensure_overlay_translation();
    if (!overlay)
        return false;
    overlay->toggle();
    return true;
}

// An empty list returns before the layer object is made. busy becomes the run_again argument of
// restore(), so a run that was under way at the hand-over carries on in the pin.
void PinWindow::adopt_overlay_translation(const QList<OverlayTextBlock>& blocks, bool showing_untranslated, bool busy)
{
    if (blocks.isEmpty())
        return;
    if (PinOverlayTranslation* overlay = ensure_overlay_translation())
        overlay->restore(blocks, showing_untranslated, busy);
}

void PinWindow::stop_overlay_translation()
{
    if (overlay_translation_)
        overlay_translation_->cancel();
}

// Flips only a layer that is already shown; it neither creates the object nor starts a
// translation.
void PinWindow::toggle_translation_view()
{
    if (overlay_translation_ && overlay_translation_->is_shown())
        overlay_translation_->set_show_original(!overlay_translation_->shows_original());
}

void PinWindow::clear_current_tool()
{
    // The toolbar's cursor reaches the canvas through its tool signal; without one, directly.
    if (toolbar_)
        toolbar_->set_current_tool(QStringLiteral("cursor"), false);
    else
        leave_annotation_mode();
}

void PinWindow::refresh_translation_for_scale()
{
    if (closing_ || !canvas_ || !canvas_->scene() || !overlay_translation_ || !content_)
        return;
    BackgroundItem* background = canvas_->scene()->background_item();
    const std::optional<QSize> shown = content_->drawn_background_size();
    if (!background || !shown || base_size_.width() < 1 || base_size_.height() < 1)
        return;
    const QImage layer = background->overlay();
    // At base size no scaled copy is needed, and during a run the layer is still being painted.
    if (layer.isNull() || *shown == base_size_ || overlay_translation_->is_busy())
        return;
    const double sx = shown->width() / double(base_size_.width());
    const double sy = shown->height() / double(base_size_.height());
    // Example: base 400x300 shown at 200x150 gives factors of 0.5, so a 120x40 layer at (60, 20)
    // becomes 60x20 at (30, 10). The lower bound of 1 keeps a thin layer from vanishing: 3 pixels
    // at 0.1 would round to 0.
    const QSize target(std::max(1, rounded(layer.width() * sx)), std::max(1, rounded(layer.height() * sy)));
    const QPoint corner = overlay_translation_->translation_session()->current_image_rect().topLeft();
    const QPoint scaled_corner(rounded(corner.x() * sx), rounded(corner.y() * sy));
    // Each request takes a new number and a result is kept only if its number is still the latest.
    // With requests 4 and 5 under way, the result of 4 is dropped even if it arrives last.
    const quint64 generation = ++overlay_generation_;
    if (!overlay_scaler_)
        overlay_scaler_ = std::make_shared<PinDisplayScaler>();
    const QSize drawn_for = *shown;
    const QPointer<PinWindow> self(this);
    overlay_scaler_->request(layer, target, this, [self, generation, scaled_corner, drawn_for](const QPixmap& scaled) {
        if (!self || self->closing_ || self->overlay_generation_ != generation || !self->canvas_ ||
            !self->canvas_->scene())
            return;
        if (BackgroundItem* item = self->canvas_->scene()->background_item()) {
            // The size captured at the request goes along, since the pin may show another size by
            // now. The counter after it counts copies put in place, not requests made.
            item->set_overlay_cache(scaled, scaled_corner, drawn_for);
            ++self->overlay_renders_;
        }
    });
}

} // namespace velqa
