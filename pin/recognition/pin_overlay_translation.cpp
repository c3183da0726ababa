/*
 * Drives the translation painted over a pin's image and keeps everything around it in step. The
 * commands go to the session, which asks for its text blocks through recognize() and so through
 * the pin's OCR manager. The session's signals come back here and update the toolbar strip, the
 * mosaic button, the sweep window and the selectable text. What is shown, busy or painted is read
 * from the session each time, not kept a second time here. The strip, the button and the sweep
 * window are guarded pointers and may be null at any point.
 */
#include "pin/recognition/pin_overlay_translation.h"

#include "canvas/canvas_scene.h"
#include "canvas/pin_canvas.h"
#include "canvas/tools/tool_controller.h"
#include "pin/pin_context.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar.h"
#include "toolbar/translation_panel.h"
#include "toolbar/translation_strip.h"
#include "translation_ui/overlay_block_builder.h"
#include "translation_ui/translation_sweep.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/toast.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace velqa {

namespace {

const char* const kActionContext = "ActionTools";

CanvasScene* scene_of(const PinContext& context)
{
    return context.canvas ? context.canvas->scene() : nullptr;
}

// A translucent window covers the desktop in black where no compositor blends it.
bool translucent_windows()
{
    const std::shared_ptr<platform::WindowSystem> windows = platform::integration().window_system();
    // Where the platform offers no window system to ask, blending is assumed.
    return !windows || windows->compositor_running();
}

} // namespace

// The context and the pin's window are kept by reference and pointer and must outlive this object.
// The session is its child, so Qt deletes it along with it. It is initialised from settings, which
// has to stay declared before it.
PinOverlayTranslation::PinOverlayTranslation(const PinContext& pin_context, std::function<void()> on_shown_anew)
    : context(pin_context), pin(&pin_context.window), settings(pin_context.settings),
      shown_anew(std::move(on_shown_anew)),
      session(new OverlayTranslationSession(scene_of(pin_context), settings, this))
{
    const QSize size = context.base_size;
    // Widened to 64 bits before multiplying, so a huge pin cannot overflow int. 2500x1600 is
    // exactly at the limit and keeps the default interval; 2500x1601 gets the slower one.
    if (qint64(size.width()) * size.height() > LARGE_IMAGE_PIXELS)
        session->set_repaint_interval(200);
    session->recognizer = [this](const OverlayTranslationSession::RecognizedCallback& done) { recognize(done); };
    connect(session, &InPlaceTranslation::busy_changed, this, &PinOverlayTranslation::on_busy_changed);
    connect(session, &InPlaceTranslation::waiting_changed, this, &PinOverlayTranslation::on_waiting_changed);
    connect(session, &InPlaceTranslation::shown_changed, this, [this](bool shown) {
        if (strip)
            strip->set_translation_mode(shown);
    });
    connect(session, &InPlaceTranslation::failed, this, &PinOverlayTranslation::on_failed);
    connect(session, &InPlaceTranslation::partly_failed, this, &PinOverlayTranslation::show_error);
    connect(session, &InPlaceTranslation::nothing_to_translate, this, &PinOverlayTranslation::on_nothing_to_translate);
    // A new recognition puts its own layout in the selection just before calling this hook, so the
    // hook puts the translated text back if a translation is shown.
    if (PinOCRManager* ocr = context.ocr)
        ocr->result_hook = [this] { refresh_text_layer(); };
    pin->installEventFilter(this);
    if (Toolbar* bar = context.toolbar)
        attach_toolbar(&bar->translation(), bar->button(QStringLiteral("mosaic")));
}

PinOverlayTranslation::~PinOverlayTranslation()
{
    // The hook captures this object and must go with it. Busy is reset because destruction during
    // a run would otherwise leave the text selection switched off.
    if (PinOCRManager* ocr = context.ocr) {
        ocr->result_hook = nullptr;
        ocr->set_busy(false);
    }
    // The sweep window is created without a parent, so nothing else here would delete it. Deleting
    // a null pointer does nothing.
    delete sweep_window.data();
}

QRectF PinOverlayTranslation::whole_image() const
{
    return QRectF(QPointF(0, 0), QSizeF(context.base_size));
}

void PinOverlayTranslation::attach_toolbar(TranslationStrip* toolbar_strip, QAbstractButton* mosaic)
{
    // Attaching the same strip again would connect its panel's signals a second time, and each
    // choice would then be handled twice.
    if (!toolbar_strip || toolbar_strip == strip)
        return;
    strip = toolbar_strip;
    mosaic_button = mosaic;
    TranslationPanel* panel = strip->translation_panel();
    connect(panel, &TranslationPanel::original_shown_changed, this, &PinOverlayTranslation::on_original_shown_changed);
    connect(panel, &TranslationPanel::target_language_changed, session, &InPlaceTranslation::set_target_language);
    connect(panel, &TranslationPanel::provider_changed, session, &InPlaceTranslation::set_provider);
    // What is painted stays; with nothing painted the layer goes as if never shown.
    connect(panel, &TranslationPanel::cancel_requested, this, [this] {
        if (!session->is_busy())
            return;
        session->cancel();
        if (!session->has_translation())
            session->hide();
    });
    // The strip may come when a translation is already shown or running, so it is brought to the
    // present state at once.
    sync_toolbar();
}

// Answers the session with blocks, or with none and a message. An empty message along with no
// blocks means no text was found and no error occurred.
void PinOverlayTranslation::recognize(const OverlayTranslationSession::RecognizedCallback& done)
{
    PinOCRManager* ocr = context.ocr;
    if (!ocr) {
        done({}, {});
        return;
    }
    // An earlier result is answered within this call; its polygons are already in scene
    // coordinates.
    if (ocr->last_result()) {
        done(build_overlay_blocks(*ocr->last_result()), {});
        return;
    }
    // The request may outlast this object in the manager's queue, hence the guarded pointer. done
    // is captured by copy because the reference ends with this call.
    QPointer<PinOverlayTranslation> self(this);
    const bool started = ocr->request_text([self, done](bool ok, const QString& text) {
        if (!self)
            return;
        PinOCRManager* manager = self->context.ocr;
        if (ok && manager && manager->last_result())
            done(build_overlay_blocks(*manager->last_result()), {});
        else
            done({}, ok ? QString() : text);
    });
    // A refused request is never called back, so the failure is reported here.
    if (!started)
        done({}, velqa::tr("OCR recognition could not be started", "PinWindow"));
}

// Has three outcomes. A hidden layer is started; a shown one that is busy or fully translated is
// switched through the strip; a shown, idle one with gaps is taken up again. Example: after a
// cancelled run with 2 of 5 blocks untranslated, the command goes on translating instead of
// switching the layer.
void PinOverlayTranslation::toggle()
{
    if (!session->is_shown()) {
        if (session->show_for_selection(whole_image()))
            sync_toolbar();
        return;
    }
    const QList<OverlayTextBlock>& blocks = session->text_blocks();
    const bool untranslated =
        std::any_of(blocks.begin(), blocks.end(), [](const auto& b) { return b.translation.isEmpty(); });
    if (session->is_busy() || !untranslated) {
        if (strip)
            strip->toggle_translation_layer();
        return;
    }
    session->show_for_selection(whole_image());
}

void PinOverlayTranslation::restore(const QList<OverlayTextBlock>& blocks, bool show_original, bool run_again)
{
    if (!session->restore(whole_image(), blocks, show_original))
        return;
    if (run_again)
        session->show_for_selection(whole_image());
    // Applied after the run is started so that the view handed over has the last word;
    // sync_toolbar and refresh_text_layer then read it from the session.
    session->set_show_original(show_original);
    sync_toolbar();
    refresh_text_layer();
    shown_anew();
}

void PinOverlayTranslation::set_show_original(bool original)
{
    session->set_show_original(original);
    if (strip)
        strip->translation_panel()->set_original_shown(original);
    // Comes after the session has the new value, because the choice of text depends on
    // shows_original().
    refresh_text_layer();
}

void PinOverlayTranslation::on_original_shown_changed(bool original)
{
    set_show_original(original);
}

void PinOverlayTranslation::sync_toolbar()
{
    if (!strip)
        return;
    // The panel's choices are filled in only for a shown layer, while mode, busy state and
    // progress are set either way, so a hidden layer also resets the strip.
    if (session->is_shown()) {
        TranslationPanel* panel = strip->translation_panel();
        panel->set_original_shown(session->shows_original());
        panel->set_providers(session->available_providers(), settings ? settings->translation_provider() : QString());
        panel->set_target_language(
            settings
                ? settings->translation_options().value(QStringLiteral("target_lang"), QStringLiteral("ZH")).toString()
                : QStringLiteral("ZH"));
    }
    strip->set_translation_mode(session->is_shown());
    strip->set_translate_busy(session->is_busy());
    const auto [value, total] = session->progress();
    strip->set_translate_progress(value, total);
    update_busy_state();
}

void PinOverlayTranslation::on_waiting_changed()
{
    update_sweep();
    if (strip) {
        const auto [value, total] = session->progress();
        strip->set_translate_progress(value, total);
    }
}

void PinOverlayTranslation::on_busy_changed(bool busy)
{
    if (strip)
        strip->set_translate_busy(busy);
    // Runs at both the start and the end of a translation. refresh_text_layer returns at once
    // while the session is busy, so the selectable text is rebuilt at the end only, as is the
    // owner's redraw.
    update_busy_state();
    refresh_text_layer();
    if (!busy)
        shown_anew();
}

// Reads the session instead of taking an argument, so sync_toolbar can call it too. Disabling the
// mosaic button does not end a mosaic tool already in use, so that tool is switched to the cursor
// as well.
void PinOverlayTranslation::update_busy_state()
{
    const bool busy = session->is_busy();
    if (mosaic_button)
        mosaic_button->setEnabled(!busy);
    if (busy && context.canvas) {
        ToolController* tools = context.canvas->tool_controller();
        QString current = tools ? tools->current_tool_id() : QString();
        // The toolbar's cursor reaches the canvas through its tool signal; without one, directly.
        if (current == QLatin1String("mosaic")) {
            if (context.toolbar)
                context.toolbar->set_current_tool(QStringLiteral("cursor"), false);
            else
                context.leave_annotation_mode();
        }
    }
    if (PinOCRManager* ocr = context.ocr)
        ocr->set_busy(busy);
}

void PinOverlayTranslation::on_failed(const QString& message)
{
    // A layer without a single painted block is hidden, since it has nothing to show. One painted
    // block is enough to keep it, and the error then appears beside the partial result.
    const auto& painted = session->painted_blocks();
    if (std::none_of(painted.begin(), painted.end(), [](const auto& entry) { return entry.has_value(); }))
        session->hide();
    show_error(message);
}

void PinOverlayTranslation::show_error(const QString& message)
{
    if (message.isEmpty())
        return;
    StandardDialog::showNonModal(pin, velqa::tr("Translation", kActionContext), message, false);
}

void PinOverlayTranslation::on_nothing_to_translate()
{
    session->hide();
    show_toast(velqa::tr("Nothing to translate: the text is already in the target language.", kActionContext));
}

// Chooses between the recognised layout, for a hidden layer or the original view, and one built
// from the painted blocks. Without an earlier recognition there is nothing to base either on, and
// the selection is left alone.
void PinOverlayTranslation::refresh_text_layer()
{
    PinOCRManager* ocr = context.ocr;
    if (!ocr || session->is_busy() || !ocr->last_layout())
        return;
    if (!session->is_shown() || session->shows_original()) {
        ocr->show_layout(*ocr->last_layout());
        return;
    }
    const OcrResult translated = build_translated_ocr_result(*ocr->last_layout(), session->painted_blocks(),
                                                             session->current_image_rect().topLeft());
    // The lines are already in scene coordinates, so the layout is built with an identity
    // transform.
    ocr->show_layout(build_ocr_text_layout(translated, QTransform()));
}

// Only watches the pin and returns false so that its events go on as usual. Moving, resizing and
// stacking just reposition the sweep; showing and hiding decide whether it exists.
bool PinOverlayTranslation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != pin)
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::ZOrderChange:
        place_sweep();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        update_sweep();
        break;
    default:
        break;
    }
    return false;
}

void PinOverlayTranslation::update_sweep()
{
    const OverlaySweepGeometry geometry = session->sweep_geometry();
    // Each of these conditions takes the sweep away: no area left to sweep, a hidden pin, or a
    // desktop that cannot blend it.
    if (geometry.rect.width() <= 0 || geometry.rect.height() <= 0 || !pin->isVisible() || !translucent_windows()) {
        if (sweep_window) {
            sweep_window->stop();
            // Deletion waits for the event loop, but the pointer is cleared now, so a later call
            // makes a new window instead of using the stopped one.
            sweep_window->deleteLater();
            sweep_window = nullptr;
        }
        return;
    }
    if (!sweep_window) {
        // The dark choice is handed over only here; a window that already exists keeps the one it
        // was made with.
        sweep_window = new TranslationSweepWindow(sweep_screen_rect(), geometry.dark);
        sweep_window->start();
    }
    place_sweep();
}

void PinOverlayTranslation::place_sweep()
{
    if (!sweep_window)
        return;
    const QRect wanted = sweep_screen_rect();
    if (wanted != sweep_window->geometry())
        sweep_window->setGeometry(wanted);
    // Activating the pin can bring it in front of the sweep, so a visible sweep is lifted again on
    // each placement.
    if (sweep_window->isVisible())
        sweep_window->raise();
}

// Clips the pin to the rectangle around all screens. Example: on a single 1920x1080 screen at the
// origin, a pin 300 wide at x 1800 gets a sweep 120 wide. Without screens the pin's own rectangle
// is used.
QRect PinOverlayTranslation::sweep_screen_rect() const
{
    QRect screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens = screens.united(screen->geometry());
    const QRect own = pin->geometry();
    return screens.isEmpty() ? own : own.intersected(screens);
}

// Works in two passes: the painted lines come first and note the area they cover, then the
// original blocks fill in where nothing was painted.
OcrResult build_translated_ocr_result(const OcrTextLayout& layout,
                                      const QList<std::optional<OverlayPaintedBlock>>& painted, QPoint offset)
{
    QList<OcrLine> lines;
    QList<QRectF> covered;
    for (const auto& entry : painted) {
        // An empty entry is a block not painted; its original text can come in through the second
        // pass.
        if (!entry)
            continue;
        // Qt applies the left factor first, so a line is placed by its own transform and then
        // moved by the offset. With an offset of (30, 20), a point transformed to (5, 5) ends at
        // (35, 25).
        const QTransform to_image = entry->transform * QTransform::fromTranslate(offset.x(), offset.y());
        // Stops at the shorter list, so a text without a rectangle, or the reverse, is left out
        // and not read past the end.
        const int count = std::min<int>(entry->lines.size(), entry->line_rects.size());
        for (int i = 0; i < count; ++i) {
            const QRectF& r = entry->line_rects[i];
            OcrLine line;
            line.polygon = {to_image.map(r.topLeft()), to_image.map(r.topRight()), to_image.map(r.bottomRight()),
                            to_image.map(r.bottomLeft())};
            line.text = entry->lines[i];
            lines << line;
        }
        // The cover region is moved by the offset alone, without the entry's transform. Its
        // bounding rectangle is used, so a slanted region counts as the upright box around it.
        covered << QRectF(entry->cover_region.boundingRect()).translated(offset);
    }
    for (const OcrTextBlock& block : layout.blocks) {
        // The centre decides. A block 100x20 at (10, 10) has its centre at (60, 20) and is dropped
        // if a cover contains that point; a cover that merely touches its edge leaves the original
        // text selectable.
        const QPointF centre = block.bounds.topLeft() + QPointF(block.bounds.width() / 2, block.bounds.height() / 2);
        // The polygon below reads four corners, so a block with fewer is skipped before they are
        // used.
        if (block.corners.size() < 4 ||
            std::any_of(covered.begin(), covered.end(), [&](const QRectF& r) { return r.contains(centre); }))
            continue;
        OcrLine line;
        line.polygon = {block.corners[0], block.corners[1], block.corners[2], block.corners[3]};
        line.text = block.text;
        lines << line;
    }
    return OcrResult::success(lines, 0);
}

} // namespace velqa
